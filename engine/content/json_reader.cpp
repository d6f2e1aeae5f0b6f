#include "engine/content/json_reader.h"

#include <fmt/format.h>

#include <cmath>
#include <string>
#include <vector>

namespace eng {
namespace {
using json = nlohmann::json;

// Builds the document as nlohmann's own DOM reader does, keeping the path to the value being read.
class Builder {
public:
    explicit Builder(LoadContext& c) : c_(c) {}

    json root;

    bool null() { return put(nullptr); }
    bool boolean(bool v) { return put(v); }
    bool number_integer(json::number_integer_t v) { return put(v); }
    bool number_unsigned(json::number_unsigned_t v) { return put(v); }
    bool number_float(json::number_float_t v, const std::string& text) {
        if (!std::isfinite(v)) {
            slot();
            return fail(fmt::format("the number {} is out of range", text));
        }
        return put(v);
    }
    bool string(std::string& v) { return put(std::move(v)); }
    bool binary(json::binary_t& v) { return put(std::move(v)); }
    bool start_object(std::size_t) { return open(json::object()); }
    bool key(std::string& k) {
        path_.back().token = k;
        path_.back().named = true;
        // The last would win and silently drop the first (a second "components" list).
        if (stack_.back()->contains(k)) return fail(fmt::format("the key \"{}\" appears twice", k));
        target_ = &(*stack_.back())[k];
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(json::array()); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string& token, const nlohmann::detail::exception& e) {
        if (e.id == 406) { // number overflow
            // In an array the number is the next element, not yet counted.
            if (!stack_.empty() && stack_.back()->is_array()) {
                path_.back().token = std::to_string(path_.back().index);
                path_.back().named = true;
            }
            return fail(fmt::format("the number {} is out of range", token));
        }
        // The parser's message names line and column already.
        c_.errorAt("", fmt::format("malformed JSON: {}", e.what()));
        return false;
    }

private:
    struct Level {
        size_t index = 0;
        bool named = false; // a key or an index has been read at this level
        std::string token;
    };

    // Where the next value goes: the root, the slot of the last key, or the end of an array.
    json* slot() {
        if (stack_.empty()) return &root;
        json& top = *stack_.back();
        if (top.is_array()) {
            path_.back().token = std::to_string(path_.back().index++);
            path_.back().named = true;
            top.push_back(nullptr);
            return &top.back();
        }
        return target_;
    }
    bool put(json v) {
        *slot() = std::move(v);
        return true;
    }
    bool open(json v) {
        if (static_cast<int>(stack_.size()) >= kMaxJsonDepth) {
            slot();
            return fail(fmt::format("nested deeper than {} levels", kMaxJsonDepth));
        }
        json* s = slot();
        *s = std::move(v);
        stack_.push_back(s);
        path_.push_back({});
        return true;
    }
    bool close() {
        stack_.pop_back();
        path_.pop_back();
        return true;
    }
    bool fail(std::string reason) {
        std::vector<std::string> tokens;
        for (auto& l : path_)
            if (l.named) tokens.push_back(l.token);
        c_.errorAt(LoadContext::pointerOf(tokens), std::move(reason));
        return false;
    }

    LoadContext& c_;
    std::vector<json*> stack_;
    std::vector<Level> path_;
    json* target_ = nullptr;
};

} // namespace

std::optional<json> parseContentJson(std::string_view text, LoadContext& c) {
    // The parser would end the document there and ignore the rest.
    if (const size_t nul = text.find('\0'); nul != std::string_view::npos) {
        c.error(fmt::format("a NUL byte at offset {}: not JSON text", nul));
        return std::nullopt;
    }
    Builder b(c);
    bool ok = false;
    try {
        ok = json::sax_parse(text, &b);
    } catch (const json::exception& e) {
        c.error(fmt::format("malformed JSON: {}", e.what()));
        return std::nullopt;
    }
    if (!ok) return std::nullopt;
    return std::move(b.root);
}

} // namespace eng
