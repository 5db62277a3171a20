#pragma once

int Bar();
