#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <iterator>

#include "elements/omm_forms.h"

namespace tletrack::omm {

namespace {
// The input as the parser's characters, one at a time.
class InputIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = char;

  InputIterator() = default;  // the end
  explicit InputIterator(ElementInput* input) : input_(input) {}
  char operator*() const { return static_cast<char>(input_->Peek()); }
  InputIterator& operator++() {
    input_->Get();
    return *this;
  }
  bool operator==(const InputIterator& other) const { return AtEnd() == other.AtEnd(); }

 private:
  bool AtEnd() const { return input_ == nullptr || input_->Peek() < 0; }
  ElementInput* input_ = nullptr;
};

// The parser's events, taken set by set: no tree of the document is built,
// so nothing walks one by recursion, and each set is handed on as soon as
// its object closes. A value that is itself an array or an
// object is no usable value and is kept only as a mark, never rendered.
class SetCollector final : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit SetCollector(const SetSink& sink) : sink_(sink) {}

  const std::string& error() const { return error_; }

  bool null() override { return Scalar(std::string()); }
  bool boolean(bool value) override { return Scalar(value ? "true" : "false"); }
  bool number_integer(number_integer_t value) override { return Scalar(std::to_string(value)); }
  bool number_unsigned(number_unsigned_t value) override { return Scalar(std::to_string(value)); }
  bool number_float(number_float_t value, const string_t&) override {
    // The shortest text that reads back to the same double.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return Scalar(std::string(text, result.ptr));
  }
  bool string(string_t& value) override { return Scalar(std::move(value)); }
  bool binary(binary_t&) override { return Scalar(std::string()); }
  bool key(string_t& value) override {
    if (in_set_ && depth_ == set_depth_) key_ = std::move(value);
    return true;
  }
  bool start_object(std::size_t) override { return Open(true); }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(false); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t, const std::string&,
                   const nlohmann::detail::exception& failure) override {
    // Syntax, or a number beyond a double.
    error_ = std::string("not valid JSON (") + failure.what() + ")";
    return false;
  }

 private:
  bool Scalar(std::string text) {
    if (depth_ == 0) {
      error_ = "JSON that is neither an array nor an object";
      return false;
    }
    if (in_set_ && depth_ == set_depth_) {
      fields_.emplace_back(key_, std::move(text));
    } else if (top_is_array_ && depth_ == 1) {
      sink_(Fields{});  // a set that is not an object has no keywords
    }
    return true;
  }

  bool Open(bool object) {
    if (++depth_ > kMaxNesting) {
      error_ = "JSON nested deeper than " + std::to_string(kMaxNesting) + " levels";
      return false;
    }
    if (depth_ == 1) {
      top_is_array_ = !object;
      if (object) Begin();
    } else if (top_is_array_ && depth_ == 2) {
      if (object) {
        Begin();
      } else {
        sink_(Fields{});
      }
    } else if (in_set_ && depth_ == set_depth_ + 1) {
      fields_.emplace_back(key_, object ? "{...}" : "[...]");
    }
    return true;
  }

  bool Close() {
    if (in_set_ && depth_ == set_depth_) {
      // A keyword given twice keeps its last value, as it would in an object.
      std::stable_sort(fields_.begin(), fields_.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      Fields unique;
      unique.reserve(fields_.size());
      for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (i + 1 < fields_.size() && fields_[i + 1].first == fields_[i].first) continue;
        unique.push_back(std::move(fields_[i]));
      }
      fields_.clear();
      in_set_ = false;
      sink_(std::move(unique));
    }
    --depth_;
    return true;
  }

  void Begin() {
    in_set_ = true;
    set_depth_ = depth_;
    fields_.clear();
  }

  const SetSink& sink_;
  std::string error_;
  int depth_ = 0;
  int set_depth_ = 0;
  bool top_is_array_ = false;
  bool in_set_ = false;
  std::string key_;
  Fields fields_;
};
}  // namespace

bool ReadJson(ElementInput* input, const SetSink& sink, std::string* error) {
  SetCollector collector(sink);
  if (!nlohmann::json::sax_parse(InputIterator(input), InputIterator(), &collector)) {
    *error = collector.error().empty() ? "not valid JSON" : collector.error();
    return false;
  }
  return true;
}

}  // namespace tletrack::omm
