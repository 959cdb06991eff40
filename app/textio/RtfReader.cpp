#include "app/textio/RtfReader.h"

#include "base/Text.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace lexora {
namespace {

// Each run holds its own copy of its address: links are kept only while those copies stay
// within this multiple of the document's size, the rest of the text plain.
constexpr size_t kMaxRtfLinkGrowth = 4;

// Where a group's characters go: into the paragraph, nowhere, or into the font name or field
// instruction being gathered. A list marker goes to the paragraph and is also remembered by
// itself.
enum class Destination { text, skip, fontTable, fieldInstruction, listMarker };

// Copied onto the stack at "{" and restored at "}", so formatting set inside a group ends with it.
struct GroupState {
    AttributedText::Attributes attributes;
    Destination destination = Destination::text;
    int fontIndex = -1;
    int unicodeSkip = 1;
};

// Decodes a byte at a time for one Windows code page. The ICU handle keeps a half-read character
// between calls, so the same converter must serve consecutive bytes.
struct Converter {
    explicit Converter(int codePage)
    {
        UErrorCode status = U_ZERO_ERROR;
        std::string name = "windows-" + std::to_string(codePage);
        handle = ucnv_open(name.c_str(), &status);
        if (U_FAILURE(status)) {
            status = U_ZERO_ERROR;
            handle = ucnv_open("windows-1252", &status);
        }
    }
    ~Converter()
    {
        if (handle)
            ucnv_close(handle);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // The UTF-16 of the next byte of text; empty while the first byte of a double-byte code
    // page's character waits for its second, which may come as another \'xx or as a plain letter.
    std::u16string_view decode(unsigned char byte)
    {
        UErrorCode status = U_ZERO_ERROR;
        // With no converter a byte stands for itself. ASCII takes the same short way, but only
        // when no lead byte is pending: in code page 932, 0x83 gives nothing and the 0x41 after it
        // completes U+30A2.
        if (!handle || (byte < 0x80 && ucnv_toUCountPending(handle, &status) <= 0)) {
            out[0] = char16_t(byte);
            return {out, 1};
        }
        status = U_ZERO_ERROR;
        const char in = char(byte);
        const char* source = &in;
        UChar* target = out;
        ucnv_toUnicode(handle, &target, out + std::size(out), &source, source + 1, nullptr, false, &status);
        if (U_FAILURE(status)) {
            ucnv_reset(handle);
            out[0] = u'\uFFFD';
            return {out, 1};
        }
        // The view points into `out` and lasts only until the next call.
        return {out, size_t(target - out)};
    }

    UConverter* handle = nullptr;
    UChar out[4] = {};
};

// Destinations whose content is never text.
bool isSkippedDestination(std::string_view word)
{
    static const char* const kSkipped[] = {"colortbl", "stylesheet", "info", "pict", "object", "header",
        "footer", "headerl", "headerr", "footerl", "footerr", "footnote", "listtable", "listoverridetable",
        "themedata", "colorschememapping", "latentstyles", "datastore", "xmlnstbl", "rsidtbl", "generator",
        "pgdsctbl", "revtbl", "filetbl", "bkmkstart", "bkmkend"};
    for (const char* skipped : kSkipped)
        if (word == skipped)
            return true;
    return false;
}

bool looksMonospace(std::string_view name) { return fontTraitsFromName(name).monospace; }

// The target of a HYPERLINK field instruction.
std::optional<std::string> hyperlinkTarget(const std::string& instruction)
{
    size_t at = instruction.find("HYPERLINK");
    if (at == std::string::npos)
        return std::nullopt;
    // The target is the first quoted string after the word: HYPERLINK "x" gives x. With no quotes,
    // or no closing one, there is none.
    size_t open = instruction.find('"', at);
    size_t close = open == std::string::npos ? open : instruction.find('"', open + 1);
    if (close == std::string::npos)
        return std::nullopt;
    return instruction.substr(open + 1, close - open - 1);
}

// The marker of a numbered list: digits or letters, unlike a bullet.
bool isOrderedMarker(std::u16string_view marker)
{
    std::string text = base::fromUtf16(marker);
    // "1." and "a)" are ordered, while a hyphen ends the test as unordered at once. A marker that
    // is empty or only punctuation leaves this false.
    bool any = false;
    for (char c : text) {
        if (c == '.' || c == ')' || c == ' ' || c == '\t')
            continue;
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
        any = true;
    }
    return any;
}

class Reader {
public:
    explicit Reader(std::string_view input)
        : input_(input)
        , linkRoom_(kMaxRtfLinkGrowth * input.size())
    {
    }

    std::optional<AttributedText> read()
    {
        if (input_.substr(0, 5) != "{\\rtf")
            return std::nullopt;
        std::vector<GroupState> stack;
        GroupState state;
        size_t skipChars = 0;
        while (pos_ < input_.size()) {
            char c = input_[pos_];
            if (c == '{') {
                ++pos_;
                skipChars = 0;
                // Up to 256 groups may be open at once; one more gives up on the whole document.
                if (stack.size() >= kMaxRtfGroupDepth)
                    return std::nullopt;
                stack.push_back(state);
                groupStart_ = true;
                continue;
            }
            if (c == '}') {
                ++pos_;
                skipChars = 0;
                // An entry may end with its group instead of a semicolon; it is finished while its
                // index is still in `state`.
                if (state.destination == Destination::fontTable && state.fontIndex >= 0)
                    finishFont(state);
                if (stack.empty())
                    break;
                // Groups nested in the instruction inherit its destination, so only leaving the
                // outermost of them completes it. A field that is no hyperlink clears the link of
                // the one before.
                bool leavingInstruction = state.destination == Destination::fieldInstruction
                    && stack.back().destination != Destination::fieldInstruction;
                state = stack.back();
                stack.pop_back();
                if (leavingInstruction)
                    pendingLink_ = hyperlinkTarget(instruction_);
                groupStart_ = false;
                continue;
            }
            if (c == '\\') {
                ++pos_;
                control(state, skipChars);
                continue;
            }
            ++pos_;
            groupStart_ = false;
            if (c == '\r' || c == '\n')
                continue;
            if (skipChars > 0) {
                --skipChars;
                continue;
            }
            emitByte(state, static_cast<unsigned char>(c));
        }
        // A last paragraph without \par is still delivered, with no break added.
        if (!paragraph_.runs.empty())
            endParagraph(false);
        return std::move(text_);
    }

private:
    void control(GroupState& state, size_t& skipChars)
    {
        if (pos_ >= input_.size())
            return;
        char c = input_[pos_];
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++pos_;
            // "\*" leaves the group's first word to come.
            if (c != '*')
                groupStart_ = false;
            symbol(state, c, skipChars);
            return;
        }
        size_t start = pos_;
        while (pos_ < input_.size() && pos_ - start < 32
            && std::isalpha(static_cast<unsigned char>(input_[pos_])))
            ++pos_;
        std::string_view word = input_.substr(start, pos_ - start);
        std::optional<long long> parameter;
        size_t numberStart = pos_;
        if (pos_ < input_.size() && input_[pos_] == '-')
            ++pos_;
        size_t digitsStart = pos_;
        while (pos_ < input_.size() && pos_ - digitsStart < 10
            && std::isdigit(static_cast<unsigned char>(input_[pos_])))
            ++pos_;
        // Ten digits at most fit a long long, so stoll cannot overflow. A hyphen with no digits
        // after it is given back and read as text.
        if (pos_ > digitsStart)
            parameter = std::stoll(std::string(input_.substr(numberStart, pos_ - numberStart)));
        else
            pos_ = numberStart;
        // One space ends a control word and belongs to it; a second one is text.
        if (pos_ < input_.size() && input_[pos_] == ' ')
            ++pos_;
        bool firstInGroup = groupStart_;
        groupStart_ = false;
        // The fallback of a \u character never spans a control word.
        if (word != "u")
            skipChars = 0;
        controlWord(state, word, parameter, firstInGroup, skipChars);
    }

    void symbol(GroupState& state, char c, size_t& skipChars)
    {
        switch (c) {
        case '\'': {
            if (pos_ + 2 > input_.size())
                return;
            auto hex = [](char h) -> int {
                if (h >= '0' && h <= '9')
                    return h - '0';
                h = char(std::tolower(static_cast<unsigned char>(h)));
                return h >= 'a' && h <= 'f' ? h - 'a' + 10 : -1;
            };
            // \'e9 gives 14 and 9, so the byte is 14 * 16 + 9 = 233, which code page 1252 decodes
            // to U+00E9. Both characters are consumed even when they are not hexadecimal.
            int high = hex(input_[pos_]), low = hex(input_[pos_ + 1]);
            pos_ += 2;
            if (high < 0 || low < 0)
                return;
            if (skipChars > 0) {
                --skipChars;
                return;
            }
            emitByte(state, static_cast<unsigned char>(high * 16 + low));
            return;
        }
        case '*':
            // An optional destination this reader does not know is skipped, except field
            // instructions, which carry link targets.
            ignorableNext_ = true;
            return;
        case '~':
            emit(state, u'\u00A0');
            return;
        case '_':
            emit(state, u'\u2011');
            return;
        case '\n':
        case '\r':
            endParagraph();
            return;
        case '\\':
        case '{':
        case '}':
            emit(state, char16_t(c));
            return;
        default:
            return;
        }
    }

    void controlWord(GroupState& state, std::string_view word, std::optional<long long> parameter,
        bool firstInGroup, size_t& skipChars)
    {
        // Taken by the very next control word, whether or not it names a destination, so a \*
        // cannot affect a later one.
        bool ignorable = std::exchange(ignorableNext_, false);
        long long value = parameter.value_or(1);
        auto& a = state.attributes;
        // Tested before the destinations, since such data may sit in a skipped group too, and a
        // brace among the raw bytes would upset the group stack.
        if (word == "bin") {
            // Binary data: skipped as bytes, never read as text, bounded by the input.
            size_t count = size_t(std::max<long long>(value, 0));
            pos_ += std::min(count, input_.size() - pos_);
            return;
        }
        // Only a group's first word can name its destination. The words handled by name are tested
        // before `ignorable`, so \*\fldinst is read, not skipped.
        if (firstInGroup) {
            if (word == "fonttbl") {
                state.destination = Destination::fontTable;
                return;
            }
            if (word == "fldinst") {
                state.destination = Destination::fieldInstruction;
                instruction_.clear();
                return;
            }
            if (word == "fldrslt") {
                state.destination = Destination::text;
                if (pendingLink_)
                    a.link = *pendingLink_;
                return;
            }
            if (word == "listtext" || word == "pntext") {
                state.destination = Destination::listMarker;
                // Kept outside the group state, so it still holds for the item's text after the
                // marker's group closes.
                inList_ = true;
                return;
            }
            if (ignorable || isSkippedDestination(word)) {
                state.destination = Destination::skip;
                return;
            }
        }
        if (state.destination == Destination::skip)
            return;
        if (word == "ansicpg" && parameter) {
            codePage_ = int(*parameter);
            converter_.reset();
        } else if (word == "par" || word == "sect") {
            endParagraph();
        } else if (word == "line") {
            emit(state, u'\u2028');
        } else if (word == "tab" || word == "cell") {
            // Each cell ends in a tab and \row ends the paragraph: two cells a and b give a, tab,
            // b, tab, break.
            emit(state, u'\t');
        } else if (word == "row") {
            endParagraph();
        } else if (word == "pard" && state.destination != Destination::listMarker) {
            // Not reached inside a marker group, whose own \pard would undo the list membership
            // just set by \listtext.
            inList_ = false;
            level_ = 0;
        } else if (word == "ls") {
            inList_ = true;
        } else if (word == "ilvl") {
            // Zero-based: \ilvl1 is the second level. The clamp bounds the list vector built in
            // endParagraph().
            level_ = size_t(std::clamp<long long>(value, 0, AttributedText::kMaxListDepth - 1));
        } else if (word == "plain") {
            AttributedText::Attributes plain;
            // The link comes from the field around the text, not from character formatting, so
            // \plain keeps it.
            plain.link = a.link;
            a = plain;
        } else if (word == "b") {
            a.bold = value != 0;
        } else if (word == "i") {
            a.italic = value != 0;
        } else if (word == "strike" || word == "striked") {
            a.strike = value != 0;
        } else if (word == "fs" && parameter && *parameter > 0) {
            // Sizes are in half-points: \fs24 is 12.
            a.fontSize = double(*parameter) / 2;
        } else if (word == "f" && parameter) {
            if (state.destination == Destination::fontTable) {
                state.fontIndex = int(*parameter);
                fontName_.clear();
                fontMonospace_ = false;
            } else {
                a.monospace = monospaceFonts_.count(int(*parameter)) > 0;
            }
        } else if (word == "fmodern" && state.destination == Destination::fontTable) {
            fontMonospace_ = true;
        } else if (word == "uc" && parameter) {
            state.unicodeSkip = int(std::clamp<long long>(*parameter, 0, 8));
        } else if (word == "u" && parameter) {
            long long unit = *parameter < 0 ? *parameter + 65536 : *parameter;
            emit(state, char16_t(unit & 0xFFFF));
            skipChars = size_t(state.unicodeSkip);
        }
    }

    void finishFont(GroupState& state)
    {
        if (fontMonospace_ || looksMonospace(fontName_))
            monospaceFonts_[state.fontIndex] = true;
        // Closes the entry, so the "}" after its semicolon does not finish it again.
        state.fontIndex = -1;
    }

    void emit(GroupState& state, char16_t unit)
    {
        switch (state.destination) {
        case Destination::skip:
            return;
        case Destination::fontTable:
            if (unit == u';') {
                if (state.fontIndex >= 0)
                    finishFont(state);
            } else if (fontName_.size() < 256) {
                fontName_ += char(unit < 0x80 ? unit : '?');
            }
            return;
        case Destination::fieldInstruction:
            // The cap bounds what is gathered; a target whose closing quote falls beyond it gives
            // no link.
            if (instruction_.size() < 4096)
                instruction_ += char(unit < 0x80 ? unit : '?');
            return;
        case Destination::listMarker:
            // The marker stays in the paragraph's text too; this copy only tells ordered from
            // unordered.
            marker_ += unit;
            [[fallthrough]];
        case Destination::text:
            // Charged only when the attributes differ from the last run's, as that is when another
            // copy of the address is stored. In a 1000-byte document the room is 4000: thirteen
            // runs with a 300-byte address use 3900, and the fourteenth loses its link.
            if (state.attributes.link
                && (paragraph_.runs.empty() || paragraph_.runs.back().attributes != state.attributes)) {
                if (state.attributes.link->size() > linkRoom_)
                    state.attributes.link.reset();
                else
                    linkRoom_ -= state.attributes.link->size();
            }
            paragraph_.append(std::u16string_view(&unit, 1), state.attributes);
            return;
        }
    }

    void emitByte(GroupState& state, unsigned char byte)
    {
        for (char16_t unit : converter().decode(byte))
            emit(state, unit);
    }

    void endParagraph(bool withBreak = true)
    {
        // Applied at the end, because list words may come after some of the text. At level 1 each
        // run gets two entries.
        if (inList_ && !paragraph_.runs.empty()) {
            bool ordered = isOrderedMarker(marker_);
            for (auto& run : paragraph_.runs)
                run.attributes.lists.assign(level_ + 1, ordered);
        }
        size_t offset = 0;
        for (const auto& run : paragraph_.runs) {
            text_.append(std::u16string_view(paragraph_.text).substr(offset, run.length), run.attributes);
            offset += run.length;
        }
        if (withBreak) {
            // The break takes the last run's attributes, list included, so it belongs to the item
            // it ends; an empty paragraph gets a plain break.
            AttributedText::Attributes last
                = paragraph_.runs.empty() ? AttributedText::Attributes{} : paragraph_.runs.back().attributes;
            text_.append(std::u16string_view(u"\n"), last);
        }
        // `inList_` and `level_` are not reset here: they carry over to the next paragraph until
        // \pard.
        paragraph_ = {};
        marker_.clear();
    }

    Converter& converter()
    {
        if (!converter_)
            converter_ = std::make_unique<Converter>(codePage_);
        return *converter_;
    }

    // Not owned: the caller's text must outlive the reader.
    std::string_view input_;
    size_t pos_ = 0;
    bool groupStart_ = false;
    bool ignorableNext_ = false;
    AttributedText text_;
    AttributedText paragraph_;
    std::u16string marker_;
    bool inList_ = false;
    size_t level_ = 0;
    std::map<int, bool> monospaceFonts_;
    std::string fontName_;
    bool fontMonospace_ = false;
    std::string instruction_;
    std::optional<std::string> pendingLink_;
    size_t linkRoom_;
    int codePage_ = 1252;
    std::unique_ptr<Converter> converter_;
};

} // namespace

std::optional<AttributedText> attributedTextFromRtf(std::string_view rtf) { return Reader(rtf).read(); }

} // namespace lexora
