// The comment after a payload's fields, and the values that hide in it. They
// are taken out in this order, each at its first appearance, and cut from
// the text that becomes the comment:
//
//   {abc}                signpost value (signpost symbol only), up to 3 characters
//   }<style><points>{... multi-line area object, to the end of the line
//   /A=001234            altitude in feet
//   |ss1122334455bb|     base-91 telemetry: sequence, channels 1-5, bits
//   !DAO!                extra position precision
//   146.52 T100 +060 R25 voice frequency (FrequencyInfoFormatter.hpp)
//
// Then one leading "/" goes, and white space at both ends.

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "tessaly/APRSPacket.hpp"
#include "tessaly/Base91.hpp"
#include "tessaly/CommentText.hpp"
#include "tessaly/FrequencyInfo.hpp"
#include "tessaly/FrequencyInfoFormatter.hpp"
#include "tessaly/Symbol.hpp"
#include "tessaly/TelemetryReport.hpp"
#include "tessaly/UTF8.hpp"
#include "tessaly/model/AreaObject.hpp"

namespace tessaly {

namespace {

using Span = std::pair<std::size_t, std::size_t>;  // byte offset and length

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// First "{", up to three characters on its line, "}"; the longest such run
// from the first brace that has one.
std::optional<Span> findSignpost(std::string_view s) {
    for (std::size_t i = s.find('{'); i != std::string_view::npos; i = s.find('{', i + 1)) {
        std::size_t ends[4] = {i + 1, 0, 0, 0};
        std::size_t count = 1;
        for (std::size_t at = i + 1; count < 4 && at < s.size() && lineTerminatorLengthAt(s, at) == 0; ++count) {
            at += utf8SequenceLength(static_cast<uint8_t>(s[at]));
            ends[count] = std::min(at, s.size());
        }
        for (std::size_t k = count; k-- > 0;) {
            if (ends[k] < s.size() && s[ends[k]] == '}') return Span{i, ends[k] + 1 - i};
        }
    }
    return std::nullopt;
}

// Without characters other than letters, marks and digits at both ends.
std::string_view trimToAlphanumerics(std::string_view s) {
    constexpr uint32_t kAlphanumeric = U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK;
    auto isAlphanumeric = [](UChar32 c) { return c >= 0 && (U_GET_GC_MASK(c) & kAlphanumeric) != 0; };
    const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
    const auto length = static_cast<int32_t>(s.size());
    int32_t begin = 0;
    while (begin < length) {
        int32_t next = begin;
        UChar32 c;
        U8_NEXT(bytes, next, length, c);
        if (isAlphanumeric(c)) break;
        begin = next;
    }
    int32_t end = length;
    while (end > begin) {
        int32_t previous = end;
        UChar32 c;
        U8_PREV(bytes, begin, previous, c);
        if (isAlphanumeric(c)) break;
        end = previous;
    }
    return s.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

// First "}" with a "{" later on its line, at least one character between
// them and one after: from that "}" to the end of the line.
std::optional<Span> findMultilineAreaObject(std::string_view s) {
    for (std::size_t i = s.find('}'); i != std::string_view::npos; i = s.find('}', i + 1)) {
        const std::size_t end = lineEnd(s, i + 1);
        if (end < i + 4) continue;
        const std::size_t brace = s.substr(0, end - 1).find('{', i + 2);
        if (brace != std::string_view::npos) return Span{i, end - i};
    }
    return std::nullopt;
}

// First "/A=" followed by six digits.
std::optional<Span> findAltitude(std::string_view s) {
    for (std::size_t i = s.find("/A="); i != std::string_view::npos; i = s.find("/A=", i + 1)) {
        if (i + 9 > s.size()) return std::nullopt;
        bool digits = true;
        for (std::size_t k = i + 3; k < i + 9; ++k) digits = digits && isDigit(s[k]);
        if (digits) return Span{i, 9};
    }
    return std::nullopt;
}

// Two bars around two to seven pairs of base-91 digits ("!" to "{"). Text
// between bars that is not such a run stays in the comment.
std::optional<Span> findTelemetry(std::string_view s) {
    std::size_t open = s.find('|');
    while (open != std::string_view::npos) {
        const std::size_t close = s.find('|', open + 1);
        if (close == std::string_view::npos) return std::nullopt;
        const std::size_t length = close - open - 1;
        bool valid = length >= 4 && length <= 14 && length % 2 == 0;
        for (std::size_t k = open + 1; valid && k < close; ++k) valid = s[k] >= '!' && s[k] <= '{';
        if (valid) return Span{open, close + 1 - open};
        open = close;
    }
    return std::nullopt;
}

// First "!", three characters on its line, "!".
std::optional<Span> findDAO(std::string_view s) {
    for (std::size_t i = s.find('!'); i != std::string_view::npos; i = s.find('!', i + 1)) {
        std::size_t k = i + 1;
        bool ok = true;
        for (int n = 0; n < 3 && ok; ++n) {
            if (k >= s.size() || lineTerminatorLengthAt(s, k) != 0) {
                ok = false;
            } else {
                k += utf8SequenceLength(static_cast<uint8_t>(s[k]));
            }
        }
        if (ok && k < s.size() && s[k] == '!') return Span{i, k + 1 - i};
    }
    return std::nullopt;
}

void appendText(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

// The comment being taken apart: a view of the received text until the first
// value is cut out, then a copy of its own.
class WorkingText {
public:
    explicit WorkingText(std::string_view text) : view_(text) {}

    std::string_view view() const { return view_; }
    std::string_view at(const Span& span) const { return view_.substr(span.first, span.second); }
    void cut(const Span& span) {
        own();
        text_.erase(span.first, span.second);
        view_ = text_;
    }
    void replace(std::string text) {
        text_ = std::move(text);
        owned_ = true;
        view_ = text_;
    }
    // `part` of the current text as a string of its own; the copy held, when
    // there is one, is cut down to it and handed over instead of copied.
    std::string take(std::string_view part) {
        if (!owned_) return std::string(part);
        const auto offset = static_cast<std::size_t>(part.data() - text_.data());
        text_.resize(offset + part.size());
        text_.erase(0, offset);
        return std::move(text_);
    }

private:
    void own() {
        if (owned_) return;
        text_.assign(view_);
        owned_ = true;
    }

    std::string_view view_;
    std::string text_;
    bool owned_ = false;
};

}  // namespace

void APRSPacket::decodeComment(std::string_view text) {
    WorkingText working(trimWhitespace(text));

    if (symbol && *symbol == *Symbol::signpost()) {
        if (const auto found = findSignpost(working.view())) {
            dataExtensions.push_back(APRSDataExtension::signpost(std::string(trimToAlphanumerics(working.at(*found)))));
            working.cut(*found);
        }
    }
    if (const auto found = findMultilineAreaObject(working.view())) {
        if (auto areaObject = AreaObject::fromDescriptor(working.at(*found))) {
            dataExtensions.push_back(APRSDataExtension::area(std::make_shared<AreaObject>(std::move(*areaObject))));
        }
        working.cut(*found);
    }
    if (const auto found = findAltitude(working.view())) {
        decodeAltitude(working.at(*found));
        working.cut(*found);
    }
    if (const auto found = findTelemetry(working.view())) {
        decodeCommentTelemetry(working.at(*found));
        working.cut(*found);
    }
    if (const auto found = findDAO(working.view())) {
        decodeDAO(working.at(*found));
        working.cut(*found);
    }
    if (auto rest = extractCommentFrequency(working.view())) working.replace(std::move(*rest));

    std::string_view rest = working.view();
    if (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
    comment.emplace(working.take(trimWhitespace(rest)));
}

void APRSPacket::decodeCommentTelemetry(std::string_view match) {
    const std::string_view digits = match.substr(1, match.size() - 2);
    auto report = std::make_shared<TelemetryReport>(timestamp);
    const std::size_t pairs = digits.size() / 2;
    report->channels.reserve(pairs);
    for (std::size_t pair = 0; pair < pairs && pair < 7; ++pair) {
        const double value = decodeBase91(digits.substr(pair * 2, 2));
        if (pair == 0) {
            report->sequence = std::to_string(static_cast<int>(value));
        } else if (pair <= 5) {
            report->setChannelValue(pair - 1, value);
        } else if (value <= 255) {
            report->setChannelValue(5, static_cast<uint8_t>(value));
        }
    }
    telemetry = std::move(report);
}

std::optional<std::string> APRSPacket::extractCommentFrequency(std::string_view text) {
    std::string prefixed;
    if (objectName) {
        if (const auto prefix = FrequencyInfoFormatter::firstFrequencyNumber(*objectName)) {
            prefixed.assign(*prefix).append(text);
            text = prefixed;
        }
    }
    std::string rest;
    auto info = FrequencyInfoFormatter::extractFrequency(text, rest);
    if (!info) return std::nullopt;
    frequency = std::make_shared<FrequencyInfo>(std::move(*info));
    return rest;
}

void APRSPacket::encodeComment(Bytes& out, std::size_t limit) const {
    if (!comment) return;
    appendText(out, firstCharacters(*comment, limit));
}

}  // namespace tessaly
