// Work spread over threads whose results leave in their original order: the
// batch modes produce the text of each unit (an object, or a block of its
// rows) on any thread and write the units one after another.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace tletrack::cli {

// The number of threads --jobs gives by default: one per core.
int DefaultJobs();

// Calls produce(unit, &text) for every unit in [0, count) on up to `jobs`
// threads (1: all on the calling thread), each with an empty text to append
// to, and consume(text) on the calling thread in unit order. Only a bounded
// number of units runs ahead of the one being consumed. When consume returns
// false, no further unit is started and the call returns false. An exception
// from produce is passed on to the caller once every thread has stopped.
bool ProduceInOrder(std::size_t count, int jobs,
                    const std::function<void(std::size_t unit, std::string* text)>& produce,
                    const std::function<bool(const std::string& text)>& consume);

}  // namespace tletrack::cli
