#pragma once

#include "app/panel/EmojiGlyphCache.h"
#include "base/Observable.h"

#include <QWidget>
#include <functional>
#include <vector>

class QScrollArea;

namespace lexora {

class EmojiGridCanvas;
class EmojiPickerModel;
class EmojiStore;
class PanelFooterBar;
class PanelSearchField;

// The emoji screen: the search, the pinned row and the grid of all other emoji (one lazily
// painted canvas), and the footer with the selected emoji. State lives in the picker.
class EmojiGridView : public QWidget {
public:
    EmojiGridView(EmojiPickerModel& picker, EmojiStore& store, std::function<void()> openSettings,
        QWidget* parent = nullptr);

    void setFocusToken(int64_t token);
    void setCommandHeld(bool held);

    PanelSearchField* searchField() const { return search_; }
    EmojiGridCanvas* canvas() const { return canvas_; }
    QScrollArea* scrollArea() const { return scroll_; }
    PanelFooterBar* footer() const { return footer_; }
    EmojiGlyphCache& glyphs() { return glyphs_; }

private:
    void changed();
    void renderFooter();
    void scrollToSelection();

    EmojiPickerModel& picker_;
    EmojiStore& store_;
    EmojiGlyphCache glyphs_;
    PanelSearchField* search_;
    QScrollArea* scroll_;
    EmojiGridCanvas* canvas_;
    PanelFooterBar* footer_;
    std::vector<base::Subscription> rules_;
};

} // namespace lexora
