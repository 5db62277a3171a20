#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tletrack.h"

namespace tletrack {
namespace {

// One set's elements, its name element written as `name`.
std::string Omm(const std::string& name, const std::string& prefix = "") {
  auto element = [&prefix](const std::string& keyword, const std::string& value) {
    return "<" + prefix + keyword + ">" + value + "</" + prefix + keyword + ">";
  };
  return "<" + prefix + "omm id=\"CCSDS_OMM_VERS\" version='2.0'><" + prefix + "body><" + prefix +
         "segment><" + prefix + "metadata>" + name + "</" + prefix + "metadata><" + prefix +
         "data>" + element("EPOCH", "2026-12-20T10:00:00") + element("MEAN_MOTION", "15.5") +
         element("ECCENTRICITY", ".0001") + element("INCLINATION", "53") +
         element("RA_OF_ASC_NODE", "1") + element("ARG_OF_PERICENTER", "2") +
         element("MEAN_ANOMALY", "3") + element("NORAD_CAT_ID", "25544") +
         element("BSTAR", "1e-4") + element("MEAN_MOTION_DOT", "0") +
         element("MEAN_MOTION_DDOT", "0") + "</" + prefix + "data></" + prefix + "segment></" +
         prefix + "body></" + prefix + "omm>";
}

std::vector<ZvSatelliteData> Read(const std::string& text, ElementReadReport* report) {
  std::vector<ZvSatelliteData> records;
  std::string reason;
  EXPECT_TRUE(ReadElementText(text.data(), text.size(), &records, report, &reason)) << reason;
  return records;
}

TEST(OmmXmlReader, TakesTheTextOfElementsThatHoldNoOthersAsXmlWritesIt) {
  struct Case {
    std::string text;
    const char* name;
  };
  const Case cases[] = {
      {"<ndm>" +
           Omm("<OBJECT_NAME>A &amp; B &lt;1&gt; &#x2605;&#9733; &quot;&apos;</OBJECT_NAME>") +
           "</ndm>",
       "A & B <1> \xE2\x98\x85\xE2\x98\x85 \"'"},
      // An unknown entity stays as written, as does a bare ampersand.
      {Omm("<OBJECT_NAME>R&D &nbsp; &#xZZ;</OBJECT_NAME>"), "R&D &nbsp; &#xZZ;"},
      {Omm("<OBJECT_NAME><![CDATA[<X> & ]]]]></OBJECT_NAME>"), "<X> & ]]"},
      // Blank text before the value and comments inside it are no value.
      {Omm("<OBJECT_NAME>\n  <!-- c -->ONE<?pi x?></OBJECT_NAME>"), "ONE"},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!DOCTYPE ndm [ <!ENTITY x \"]>\"> ]>\r\n"
       "<!-- before --><ndm xmlns:n=\"urn:x\">\r\n" +
           Omm("<n:OBJECT_NAME>PREFIXED</n:OBJECT_NAME>", "n:") + "\r\n</ndm>\r\n",
       "PREFIXED"},
      // Elements beside the omm ones, and a second top element, hold no sets.
      {"<ndm><header><OBJECT_NAME>NO</OBJECT_NAME></header>" +
           Omm("<OBJECT_NAME>YES</OBJECT_NAME>") + "</ndm><omm/>",
       "YES"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ElementReadReport report;
    const auto records = Read(c.text, &report);
    EXPECT_EQ(report.form, ElementForm::omm_xml) << report.hint;
    ASSERT_EQ(records.size(), 1u);
    EXPECT_STREQ(records[0].name, c.name);
    EXPECT_EQ(records[0].sat_id, 25544);
  }
}

TEST(OmmXmlReader, RefusesXmlThatIsNotWellFormedOrNestedBeyondItsBound) {
  std::string deep = "<ndm>" + Omm("<OBJECT_NAME>D</OBJECT_NAME>");
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  struct Case {
    std::string text;
    const char* hint;
  };
  const Case cases[] = {
      {"<ndm>" + Omm("<OBJECT_NAME>X</OBJECT_NAME>") + "</omm>", "not valid XML (an end tag"},
      {"<ndm>" + Omm("<OBJECT_NAME>X</OBJECT_NAME>"), "not valid XML (an element is not closed"},
      {"<ndm>" + Omm("<OBJECT_NAME>X</OBJECT_NAME>") + "<!-- </ndm>", "not valid XML (a comment"},
      {"<ndm a=1>" + Omm("<OBJECT_NAME>X</OBJECT_NAME>") + "</ndm>",
       "not valid XML (an attribute value without quotes"},
      {"<ndm>" + Omm("<OBJECT_NAME><![CDATA[X</OBJECT_NAME>") + "</ndm>",
       "not valid XML (a CDATA section"},
      {"<?xml version=\"1.0\"?><!-- only -->", "not valid XML (no element"},
      // A NUL ends the text, here inside a value.
      {std::string("<ndm a=\"x\0y\">", 14) + Omm("<OBJECT_NAME>X</OBJECT_NAME>") + "</ndm>",
       "not valid XML (an attribute value is not closed"},
      {"<root><body>" + Omm("<OBJECT_NAME>X</OBJECT_NAME>") + "</body></root>",
       "XML without ndm or omm elements"},
      {deep, "XML nested deeper than 64 levels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 200));
    ElementReadReport report;
    EXPECT_TRUE(Read(c.text, &report).empty());
    EXPECT_EQ(report.hint.substr(0, std::string(c.hint).size()), c.hint);
  }
  // Within the bound, elements nest as deep as they like.
  std::string nested = Omm("<OBJECT_NAME>N</OBJECT_NAME>");
  const std::string levels(59, 'x');
  std::string open, close;
  for (const char level : levels) {
    open += std::string("<") + level + ">";
    close += std::string("</") + level + ">";
  }
  nested.insert(nested.find("<EPOCH>"), open + "<X>1</X>" + close);
  ElementReadReport report;
  EXPECT_EQ(Read(nested, &report).size(), 1u) << report.hint;
}

}  // namespace
}  // namespace tletrack
