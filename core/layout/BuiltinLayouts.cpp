/*
 * Supplies the ready-made layouts from pairs of text tables, one plain and one with Shift. The
 * position in a table is the key code, so an inserted or removed text would shift all keys after
 * it, and both tables of a pair must stay aligned. Each accessor combines its pair with an
 * identifier, a name and a language in a shared KeyLayout.
 */
#include "core/layout/BuiltinLayouts.h"

namespace lexora::BuiltinLayouts {

namespace {

// Texts of key codes 0 to 50, without and with Shift.
const std::vector<std::string>& usPlain()
{
    // Ten texts to a row, so code 14 is the fifth text of the second row, "e". Codes 36 and 48,
    // Enter and Tab, hold empty strings to keep the later positions right.
    static const std::vector<std::string> keys{
        "a", "s", "d", "f", "h", "g", "z", "x", "c", "v",
        "§", "b", "q", "w", "e", "r", "y", "t", "1", "2",
        "3", "4", "6", "5", "=", "9", "7", "-", "8", "0",
        "]", "o", "u", "[", "i", "p", "", "l", "j", "'",
        "k", ";", "\\", ",", "/", "n", "m", ".", "", " ",
        "`",
    };
    return keys;
}

const std::vector<std::string>& usShifted()
{
    // Same positions as the plain table: code 22 is "6" there and "^" here.
    static const std::vector<std::string> keys{
        "A", "S", "D", "F", "H", "G", "Z", "X", "C", "V",
        "±", "B", "Q", "W", "E", "R", "Y", "T", "!", "@",
        "#", "$", "^", "%", "+", "(", "&", "_", "*", ")",
        "}", "O", "U", "{", "I", "P", "", "L", "J", "\"",
        "K", ":", "|", "<", "?", "N", "M", ">", "", " ",
        "~",
    };
    return keys;
}

const std::vector<std::string>& ruPlain()
{
    // The letter ё sits at code 42 here, while codes 10 and 50 carry ">" and "]"; the PC variant
    // places these differently.
    static const std::vector<std::string> keys{
        "ф", "ы", "в", "а", "р", "п", "я", "ч", "с", "м",
        ">", "и", "й", "ц", "у", "к", "н", "е", "1", "2",
        "3", "4", "6", "5", "=", "9", "7", "-", "8", "0",
        "ъ", "щ", "г", "х", "ш", "з", "", "д", "о", "э",
        "л", "ж", "ё", "б", "/", "т", "ь", "ю", "", " ",
        "]",
    };
    return keys;
}

const std::vector<std::string>& ruShifted()
{
    // The digit row differs from the PC variant: Shift with 4, 5, 6, 7 and 8 gives "%", ":", ",",
    // "." and ";". The codes do not follow the digits, as 5 is code 23 and 6 is code 22.
    static const std::vector<std::string> keys{
        "Ф", "Ы", "В", "А", "Р", "П", "Я", "Ч", "С", "М",
        "<", "И", "Й", "Ц", "У", "К", "Н", "Е", "!", "\"",
        "№", "%", ",", ":", "+", "(", ".", "_", ";", ")",
        "Ъ", "Щ", "Г", "Х", "Ш", "З", "", "Д", "О", "Э",
        "Л", "Ж", "Ё", "Б", "?", "Т", "Ь", "Ю", "", " ",
        "[",
    };
    return keys;
}

const std::vector<std::string>& ruPCPlain()
{
    // ё appears twice, at codes 10 and 50, so a search from text to key finds two places for it.
    // Code 44 types a full stop, and a comma with Shift.
    static const std::vector<std::string> keys{
        "ф", "ы", "в", "а", "р", "п", "я", "ч", "с", "м",
        "ё", "и", "й", "ц", "у", "к", "н", "е", "1", "2",
        "3", "4", "6", "5", "=", "9", "7", "-", "8", "0",
        "ъ", "щ", "г", "х", "ш", "з", "", "д", "о", "э",
        "л", "ж", "\\", "б", ".", "т", "ь", "ю", "", " ",
        "ё",
    };
    return keys;
}

const std::vector<std::string>& ruPCShifted()
{
    // Shift with 4, 5, 6, 7 and 8 gives ";", "%", ":", "?" and "*" here.
    static const std::vector<std::string> keys{
        "Ф", "Ы", "В", "А", "Р", "П", "Я", "Ч", "С", "М",
        "Ё", "И", "Й", "Ц", "У", "К", "Н", "Е", "!", "\"",
        "№", ";", ":", "%", "+", "(", "?", "_", "*", ")",
        "Ъ", "Щ", "Г", "Х", "Ш", "З", "", "Д", "О", "Э",
        "Л", "Ж", "/", "Б", ",", "Т", "Ь", "Ю", "", " ",
        "Ё",
    };
    return keys;
}

const std::vector<std::string>& ukPlain()
{
    // Differs from the Russian PC table at six codes: 1, 10, 30, 39, 42 and 50. The apostrophe at
    // 42 is the letter U+02BC, not the ASCII quote, so comparing it with "'" fails.
    static const std::vector<std::string> keys{
        "ф", "і", "в", "а", "р", "п", "я", "ч", "с", "м",
        "\\", "и", "й", "ц", "у", "к", "н", "е", "1", "2",
        "3", "4", "6", "5", "=", "9", "7", "-", "8", "0",
        "ї", "щ", "г", "х", "ш", "з", "", "д", "о", "є",
        "л", "ж", "\u02BC", "б", ".", "т", "ь", "ю", "", " ",
        "ґ",
    };
    return keys;
}

const std::vector<std::string>& ukShifted()
{
    // Code 42 gives the hryvnia sign, and the slash that the Russian PC table has there moves to
    // code 10.
    static const std::vector<std::string> keys{
        "Ф", "І", "В", "А", "Р", "П", "Я", "Ч", "С", "М",
        "/", "И", "Й", "Ц", "У", "К", "Н", "Е", "!", "\"",
        "№", ";", ":", "%", "+", "(", "?", "_", "*", ")",
        "Ї", "Щ", "Г", "Х", "Ш", "З", "", "Д", "О", "Є",
        "Л", "Ж", "₴", "Б", ",", "Т", "Ь", "Ю", "", " ",
        "Ґ",
    };
    return keys;
}

} // namespace

const KeyLayout& us()
{
    static const KeyLayout layout("com.apple.keylayout.US", "U.S.", {"en"}, usPlain(), usShifted());
    return layout;
}

// Shares both text tables with us(), so an edit to those changes this layout too. The strokes
// listed last are what sets it apart: code 39 and code 50, each with and without Shift, and code
// 22 with Shift, which is "^".
const KeyLayout& usInternationalPC()
{
    // Apostrophe, quotation mark, grave accent, tilde and circumflex wait for the next key.
    static const KeyLayout layout("com.apple.keylayout.USInternational-PC", "U.S. International \u2013 PC", {"en"},
                                  usPlain(), usShifted(),
                                  {KeyStroke{39, false, false}, KeyStroke{39, true, false}, KeyStroke{50, false, false},
                                   KeyStroke{50, true, false}, KeyStroke{22, true, false}});
    return layout;
}

const KeyLayout& russian()
{
    static const KeyLayout layout("com.apple.keylayout.Russian", "Russian", {"ru"}, ruPlain(), ruShifted());
    return layout;
}

const KeyLayout& russianPC()
{
    static const KeyLayout layout("com.apple.keylayout.RussianWin", "Russian \u2013 PC", {"ru"}, ruPCPlain(),
                                  ruPCShifted());
    return layout;
}

const KeyLayout& ukrainian()
{
    static const KeyLayout layout("com.apple.keylayout.Ukrainian-PC", "Ukrainian", {"uk"}, ukPlain(), ukShifted());
    return layout;
}

// Returns copies, so changing the vector leaves the shared layouts alone. Each call copies all
// five again; the single accessors avoid that by returning references.
std::vector<KeyLayout> all() { return {us(), usInternationalPC(), russian(), russianPC(), ukrainian()}; }

} // namespace lexora::BuiltinLayouts
