/*
 * Holds the fixed catalogue of icons offered for an action and answers two questions about it:
 * which icons match a search, and whether a name typed by hand is acceptable. The catalogue is a
 * static table of titled groups, each icon pairing a symbol name with Russian search words. A
 * search walks that table and copies out what matches, leaving the table as it is. Both paths ask
 * the symbol registry, so a listed name the registry does not contain is never offered. Typed
 * names skip the table altogether and may lie outside it.
 */
#include "app/settings/IconCatalog.h"

#include "base/Text.h"
#include "base/TextTrim.h"
#include "kit/system/SymbolRegistry.h"

namespace lexora::IconCatalog {

// The table is built on the first call and kept. Its string views point at literals, so copies of
// groups and icons stay valid for the life of the program. Search words must be written in lower
// case, since filtered() lowers only the query. An icon listed in two groups would be offered
// twice, as nothing removes duplicates.
const std::vector<Group>& groups()
{
    static const std::vector<Group> catalog = {
        {"ИИ и магия",
            {
                {"sparkles", "ии магия искры звёзды"},
                {"wand.and.stars", "волшебство палочка магия"},
                {"brain", "мозг ум интеллект робот"},
                {"brain.head.profile", "голова мысль профиль"},
                {"lightbulb", "идея лампа мысль"},
                {"bolt", "молния быстро энергия"},
                {"star", "звезда избранное"},
                {"atom", "атом наука физика"},
                {"cpu", "процессор чип компьютер"},
            }},
        {"Язык и перевод",
            {
                {"globe", "глобус перевод язык мир"},
                {"globe.europe.africa", "глобус европа мир страны"},
                {"translate", "перевод язык"},
                {"character.book.closed", "словарь книга слова"},
                {"character.bubble", "речь буквы диалог"},
                {"textformat.abc", "алфавит буквы шрифт abc"},
                {"a.magnify", "лупа буква поиск увеличить"},
                {"book", "книга чтение"},
                {"graduationcap", "учёба обучение школа шапка"},
            }},
        {"Текст и правка",
            {
                {"pencil", "карандаш правка писать"},
                {"pencil.line", "ручка черта писать"},
                {"square.and.pencil", "редактировать заметка правка"},
                {"checkmark.circle", "галочка готово проверка"},
                {"checkmark.seal", "печать проверено качество"},
                {"text.badge.checkmark", "орфография проверка текст"},
                {"textformat", "шрифт формат текст"},
                {"bold.italic.underline", "жирный курсив подчёркнутый стиль"},
                {"text.alignleft", "выравнивание абзац текст"},
                {"text.quote", "цитата текст"},
                {"list.bullet", "список пункты"},
                {"list.number", "нумерация список номера"},
                {"arrow.down.right.and.arrow.up.left", "сократить сжать короче"},
                {"arrow.up.left.and.arrow.down.right", "расширить подробнее длиннее"},
                {"scissors", "ножницы вырезать"},
                {"eraser", "ластик стереть удалить"},
                {"highlighter", "маркер выделить кисть"},
                {"doc.text", "документ текст файл"},
            }},
        {"Общение и тон",
            {
                {"bubble.left", "сообщение чат реплика"},
                {"bubble.left.and.bubble.right", "диалог разговор чат"},
                {"quote.bubble", "цитата сообщение"},
                {"questionmark.bubble", "вопрос помощь"},
                {"envelope", "письмо почта email"},
                {"paperplane", "отправить самолётик"},
                {"face.smiling", "улыбка смайлик дружелюбно"},
                {"hand.wave", "привет рука жест"},
                {"hand.thumbsup", "лайк одобрение класс"},
                {"heart", "сердце любовь"},
                {"briefcase", "портфель работа деловой"},
                {"person", "человек профиль"},
                {"person.2", "люди команда"},
                {"megaphone", "рупор объявление громко"},
            }},
        {"Работа и данные",
            {
                {"doc.on.clipboard", "буфер копировать"},
                {"doc.on.doc", "копия дубликат документы"},
                {"magnifyingglass", "поиск лупа найти"},
                {"calendar", "календарь дата"},
                {"clock", "часы время"},
                {"number", "число номер решётка"},
                {"function", "функция формула расчёт калькулятор"},
                {"chart.bar", "график диаграмма статистика"},
                {"tablecells", "таблица ячейки csv"},
                {"curlybraces", "код скобки json"},
                {"chevron.left.forwardslash.chevron.right", "код html разметка"},
                {"terminal", "терминал консоль команда"},
                {"link", "ссылка url"},
                {"tag", "метка ярлык тег"},
                {"folder", "папка файлы"},
                {"tray", "входящие лоток"},
                {"cart", "корзина покупки магазин"},
                {"dollarsign.circle", "доллар деньги валюта"},
                {"eurosign.circle", "евро деньги валюта"},
                {"rublesign.circle", "рубль деньги валюта"},
            }},
        {"Разное",
            {
                {"flag", "флаг отметка"},
                {"bookmark", "закладка"},
                {"pin", "булавка закрепить"},
                {"bell", "колокол напоминание уведомление"},
                {"gearshape", "шестерёнка настройки"},
                {"house", "дом"},
                {"airplane", "самолёт путешествие"},
                {"car", "машина авто"},
                {"fork.knife", "еда ресторан вилка нож"},
                {"cup.and.saucer", "кофе чай чашка"},
                {"leaf", "лист природа дерево"},
                {"flame", "огонь пламя"},
                {"sun.max", "солнце день"},
                {"moon", "луна ночь"},
                {"music.note", "музыка нота"},
                {"camera", "камера фото"},
                {"photo", "фото картинка изображение"},
                {"gift", "подарок"},
            }},
    };
    return catalog;
}

// Matches by substring, not by whole word: "car" finds both "cart" and "car", which sit in
// different groups. The words of an icon are searched as one string, so "перевод язык" matches
// "globe" and "translate", while "язык перевод" matches neither. Group titles are not searched:
// "перевод" brings up those same two icons, not the whole group that has it in its title.
std::vector<Group> filtered(std::string_view query)
{
    const std::string needle = base::lowercased(base::trimmedSpaces(query));
    std::vector<Group> out;
    for (const Group& group : groups()) {
        Group kept{group.title, {}};
        for (const Icon& icon : group.icons) {
            // Tested before the query, so an empty search too lists only icons the registry
            // contains.
            if (!orvane::SymbolRegistry::contains(icon.name))
                continue;
            // An empty needle keeps each icon that got this far, which makes the unfiltered
            // gallery the same path as a search.
            if (needle.empty() || icon.name.find(needle) != std::string_view::npos
                || icon.words.find(needle) != std::string_view::npos)
                kept.icons.push_back(icon);
        }
        // Groups are visited in table order and icons appended in theirs, so a search narrows the
        // gallery without reshuffling it. A group left with no icons is dropped, and an empty
        // result means nothing matched at all.
        if (!kept.icons.empty())
            out.push_back(std::move(kept));
    }
    return out;
}

// Unlike a search, the name is neither trimmed nor lower-cased here: "globe" with a space in front
// is looked up with that space. What passes is thus exactly the text the caller goes on to use.
bool acceptsCustom(std::string_view name) { return orvane::SymbolRegistry::contains(name); }

} // namespace lexora::IconCatalog
