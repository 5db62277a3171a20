// OMM XML read as its bytes come, element by element: each omm's fields are
// handed on when it closes, and nothing else of the document is held. Of
// XML only what OMM needs is kept (element names, the text of elements that
// hold no others, well-formed nesting); attributes, comments, processing
// instructions and a document type are checked for their end and passed.
#include <cstdint>
#include <string>
#include <vector>

#include "elements/omm_forms.h"

namespace tletrack::omm {

namespace {
bool IsSpace(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsNameStart(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}

bool IsNameCharacter(int c) {
  return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// The local name, without a namespace prefix.
std::string_view LocalName(std::string_view name) {
  const std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

void AppendUtf8(std::uint32_t code, std::string* out) {
  if (code < 0x80) {
    *out += static_cast<char>(code);
  } else if (code < 0x800) {
    *out += static_cast<char>(0xc0 | (code >> 6));
    *out += static_cast<char>(0x80 | (code & 0x3f));
  } else if (code < 0x10000) {
    *out += static_cast<char>(0xe0 | (code >> 12));
    *out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
    *out += static_cast<char>(0x80 | (code & 0x3f));
  } else {
    *out += static_cast<char>(0xf0 | (code >> 18));
    *out += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
    *out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
    *out += static_cast<char>(0x80 | (code & 0x3f));
  }
}

// The character an entity reference stands for, or false for one that is
// not known (it then stays as written).
bool Entity(std::string_view name, std::string* out) {
  static constexpr std::pair<std::string_view, char> kNamed[] = {
      {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
  for (const auto& [entity, character] : kNamed) {
    if (name == entity) {
      *out += character;
      return true;
    }
  }
  if (name.size() < 2 || name[0] != '#') return false;
  const bool hex = name[1] == 'x';
  const std::string_view digits = name.substr(hex ? 2 : 1);
  if (digits.empty()) return false;
  std::uint32_t code = 0;
  for (const char c : digits) {
    int value = -1;
    if (c >= '0' && c <= '9') value = c - '0';
    if (hex && c >= 'a' && c <= 'f') value = c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F') value = c - 'A' + 10;
    if (value < 0) return false;
    code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(value);
    if (code > 0x10ffff) return false;
  }
  if (code == 0 || (code >= 0xd800 && code <= 0xdfff)) return false;
  AppendUtf8(code, out);
  return true;
}

class XmlReader {
 public:
  XmlReader(ElementInput* input, const SetSink& sink) : input_(input), sink_(sink) {}

  bool Read(std::string* error) {
    const bool read = Document();
    if (too_deep_) {
      *error = "XML nested deeper than " + std::to_string(kMaxNesting) + " levels";
    } else if (!read) {
      *error = "not valid XML (" + problem_ + " at byte " + std::to_string(offset_) + ")";
    } else if (root_ == Root::other) {
      *error = "XML without ndm or omm elements";
    }
    return read && root_ != Root::other;
  }

 private:
  enum class Root { none, omm, ndm, other };
  struct Element {
    std::size_t name_at;  // in names_
    bool has_elements;
  };

  // A NUL ends the document, as it ends the text of a C string.
  int Peek() {
    const int c = input_->Peek();
    return c == 0 ? -1 : c;
  }
  int Get() {
    const int c = Peek();
    if (c >= 0) {
      input_->Get();
      ++offset_;
    }
    return c;
  }

  bool Fail(const char* problem) {
    problem_ = problem;
    return false;
  }

  bool Document() {
    for (int c = Get(); c >= 0; c = Get()) {
      if (c == '<') {
        if (!Markup()) return false;
      } else if (!open_.empty()) {
        Text(c);
      }
      // Text outside the root is passed over.
    }
    if (!open_.empty()) return Fail("an element is not closed");
    if (root_ == Root::none) return Fail("no element");
    return true;
  }

  // After '<'.
  bool Markup() {
    const int c = Get();
    if (c == '/') return EndTag();
    if (c == '?') return Skip("?>", "a processing instruction is not closed");
    if (c == '!') {
      if (Peek() == '-') {
        Get();
        if (Get() != '-') return Fail("a comment is not written '<!--'");
        return Skip("-->", "a comment is not closed");
      }
      if (Peek() == '[') return Cdata();
      if (!open_.empty()) return Fail("a declaration inside an element");
      return Declaration();
    }
    if (IsNameStart(c)) return StartTag(c);
    return Fail("a '<' that starts no tag");
  }

  bool StartTag(int first) {
    std::string name(1, static_cast<char>(first));
    while (IsNameCharacter(Peek())) name += static_cast<char>(Get());
    for (;;) {
      while (IsSpace(Peek())) Get();
      const int c = Get();
      if (c == '>') return Open(std::move(name));
      if (c == '/') {
        if (Get() != '>') return Fail("a '/' in a tag not before its '>'");
        return Open(std::move(name)) && Close();
      }
      if (!IsNameStart(c)) return Fail("a tag is not closed");
      while (IsNameCharacter(Peek())) Get();
      while (IsSpace(Peek())) Get();
      if (Get() != '=') return Fail("an attribute without a value");
      while (IsSpace(Peek())) Get();
      const int quote = Get();
      if (quote != '"' && quote != '\'') return Fail("an attribute value without quotes");
      int v = Get();
      while (v >= 0 && v != quote) v = Get();
      if (v < 0) return Fail("an attribute value is not closed");
    }
  }

  bool EndTag() {
    std::string name;
    while (IsNameCharacter(Peek())) name += static_cast<char>(Get());
    while (IsSpace(Peek())) Get();
    if (Get() != '>') return Fail("an end tag is not closed");
    if (open_.empty() || std::string_view(names_).substr(open_.back().name_at) != name)
      return Fail("an end tag that does not match its start tag");
    return Close();
  }

  bool Open(std::string name) {
    if (open_.size() >= static_cast<std::size_t>(kMaxNesting)) {
      too_deep_ = true;
      return false;
    }
    if (!open_.empty()) open_.back().has_elements = true;
    open_.push_back({names_.size(), false});
    names_ += name;
    const std::size_t depth = open_.size();
    const std::string_view local = LocalName(name);
    // Only the first element at the top is the document's.
    if (depth == 1) {
      in_root_ = root_ == Root::none;
      if (in_root_) {
        root_ = local == "omm" ? Root::omm : local == "ndm" ? Root::ndm : Root::other;
        if (root_ == Root::omm) BeginSet();
      }
    } else if (depth == 2 && in_root_ && root_ == Root::ndm && local == "omm") {
      BeginSet();
    }
    text_.clear();
    text_taken_ = false;
    return true;
  }

  bool Close() {
    const std::size_t depth = open_.size();
    const Element element = open_.back();
    if (set_depth_ != 0 && depth > set_depth_ && !element.has_elements) {
      fields_.emplace_back(std::string(LocalName(std::string_view(names_).substr(element.name_at))),
                           std::move(text_));
      text_.clear();
    }
    if (set_depth_ != 0 && depth == set_depth_) {
      sink_(std::move(fields_));
      fields_.clear();
      set_depth_ = 0;
    }
    if (depth == 1) in_root_ = false;
    names_.resize(element.name_at);
    open_.pop_back();
    return true;
  }

  void BeginSet() {
    set_depth_ = open_.size();
    fields_.clear();
  }

  // Whether text here is a field's value: the first text of an element
  // inside a set that holds no other elements (so far).
  bool Collecting() const {
    return set_depth_ != 0 && open_.size() > set_depth_ && !open_.back().has_elements &&
           !text_taken_;
  }

  // Character data from `first` up to the next '<'. Only text that is more
  // than blanks counts (as a parser that drops blank text would give it).
  void Text(int first) {
    if (!Collecting()) {
      while (Peek() >= 0 && Peek() != '<') Get();
      return;
    }
    std::string run;
    bool solid = false;
    for (int c = first; c >= 0; c = Peek() != '<' ? Get() : -1) {
      solid = solid || !IsSpace(c);
      if (c == '\r') {
        if (Peek() != '\n') run += '\n';  // line ends as LF
      } else if (c == '&') {
        Reference(&run);
      } else {
        run += static_cast<char>(c);
      }
    }
    if (solid) {
      text_ = std::move(run);
      text_taken_ = true;
    }
  }

  // After '&': the character it stands for, or the text as written.
  void Reference(std::string* out) {
    std::string name;
    constexpr std::size_t kLongest = 10;  // "#x10FFFF" and a little
    while (name.size() < kLongest && Peek() >= 0 && Peek() != ';' && Peek() != '<' && Peek() != '&')
      name += static_cast<char>(Get());
    if (Peek() == ';' && Entity(name, out)) {
      Get();
      return;
    }
    *out += '&';
    *out += name;
  }

  // After "<!": "[CDATA[", then raw text up to "]]>".
  bool Cdata() {
    for (const char c : std::string_view("[CDATA[")) {
      if (Get() != c) return Fail("a '<![' that starts no CDATA section");
    }
    const bool collecting = Collecting();
    std::string run;
    std::string tail;  // the last three bytes, for the end
    for (int c = Get(); c >= 0; c = Get()) {
      tail = tail.substr(tail.size() < 3 ? 0 : 1) + static_cast<char>(c);
      if (tail == "]]>") {
        if (collecting) {
          run.resize(run.size() - 2);
          text_ = std::move(run);
          text_taken_ = true;
        }
        return true;
      }
      if (!collecting) continue;
      if (c == '\r') {
        if (Peek() != '\n') run += '\n';  // line ends as LF
      } else {
        run += static_cast<char>(c);
      }
    }
    return Fail("a CDATA section is not closed");
  }

  // After "<!" outside the root: a document type, possibly with an internal
  // subset in brackets, up to its closing '>'.
  bool Declaration() {
    int brackets = 0;
    int quote = 0;
    for (int c = Get(); c >= 0; c = Get()) {
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '[') {
        ++brackets;
      } else if (c == ']') {
        --brackets;
      } else if (c == '>' && brackets <= 0) {
        return true;
      }
    }
    return Fail("a declaration is not closed");
  }

  // Up to and past `end`.
  bool Skip(std::string_view end, const char* unclosed) {
    std::string tail;
    for (int c = Get(); c >= 0; c = Get()) {
      tail = tail.substr(tail.size() < end.size() ? 0 : 1) + static_cast<char>(c);
      if (tail == end) return true;
    }
    return Fail(unclosed);
  }

  ElementInput* input_;
  const SetSink& sink_;
  std::size_t offset_ = 0;
  std::string problem_;
  bool too_deep_ = false;
  Root root_ = Root::none;
  bool in_root_ = false;
  std::string names_;
  std::vector<Element> open_;
  std::size_t set_depth_ = 0;  // the open set's depth, 0 outside a set
  Fields fields_;
  std::string text_;
  bool text_taken_ = false;
};
}  // namespace

bool ReadXml(ElementInput* input, const SetSink& sink, std::string* error) {
  XmlReader reader(input, sink);
  return reader.Read(error);
}

}  // namespace tletrack::omm
