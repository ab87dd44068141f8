#pragma once
// The program's small shared controls: a caption strip with a collapse button, a static text that
// draws itself, an edit field with a browse button, a hot key field that reports the keys pressed in
// it, and editable lists of texts and numbers.
#include <QLineEdit>
#include <QListWidget>
#include <QWidget>

#include <string>
#include <vector>

class QFont;
class QToolButton;

namespace norvalo {

// The picture of the caption strip's button (resource number) for its toggle state.
int HeaderButtonPicture(int state, bool reversed, bool hot);
// Where a self-drawn static text goes: 0x01 left, 0x02 centred, else right; 0x20 top, 0x40 middle,
// else bottom.
Qt::Alignment StaticTextAlignment(unsigned flags);
// The font of the program's result lists (the competition window, the team standings and the
// scoreboard): "Courier New" or, where it is missing, the system's fixed-pitch font, so that the
// padded numbers of the rows line up in columns.
QFont ListFont(bool bold = false);

class CMinMaxHeader : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString title READ Title WRITE SetTitle)
public:
    explicit CMinMaxHeader(QWidget* parent = nullptr);
    QString Title() const { return title_; }
    void SetTitle(const QString& title);
    int State() const { return state_; }
    void SetState(int state);
    void SetReversed(bool reversed) { reversed_ = reversed; update(); }
    void SetButtonVisible(bool visible);
    bool IsButtonVisible() const { return buttonVisible_; }
    void SetTextColour(const QColor& colour);
    // The button's square: 18 pixels wide, 3 pixels from the top, right and bottom edges.
    QRect ButtonRect() const;
    QSize sizeHint() const override { return {120, 24}; }

signals:
    // The button was released over itself: the new state.
    void Toggled(int state);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString title_;
    int state_ = 0;
    bool reversed_ = false;
    bool buttonVisible_ = true;
    bool hot_ = false;
    bool pressed_ = false;
    QColor textColour_;
};

class CSK2Static : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ Text WRITE SetText)
public:
    explicit CSK2Static(QWidget* parent = nullptr, unsigned flags = 0x21);
    QString Text() const { return text_; }
    void SetText(const QString& text);
    unsigned Flags() const { return flags_; }
    void SetFlags(unsigned flags);
    void SetEtchedFrame(bool etched) { etched_ = etched; update(); }
    void SetTransparent(bool transparent) { transparent_ = transparent; update(); }
    void SetTextColour(const QColor& colour) { textColour_ = colour; update(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    unsigned flags_;
    bool etched_ = false;
    bool transparent_ = false;
    QColor textColour_;
};

// An edit field with a browse button. The browse button opens a file (or folder) dialog, or with a
// custom button only reports BrowseRequested to the owner.
class CSK2EditBrowseCtrl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ Text WRITE SetText)
public:
    enum class Mode { File, Folder, Custom };
    explicit CSK2EditBrowseCtrl(QWidget* parent = nullptr);
    QString Text() const;
    void SetText(const QString& text);
    void SetMode(Mode mode) { mode_ = mode; }
    void SetFileFilter(const QString& filter) { fileFilter_ = filter; }
    void SetReadOnly(bool readOnly);
    QLineEdit* Edit() const { return edit_; }
    QToolButton* BrowseButton() const { return button_; }

signals:
    void KeyReleased(int key, Qt::KeyboardModifiers modifiers);
    void BrowseRequested();
    void TextChanged(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Browse();

    QLineEdit* edit_;
    QToolButton* button_;
    Mode mode_ = Mode::File;
    QString fileFilter_;
};

// A hot key field: it shows the text it is given and reports every key combination pressed in it
// (not Shift, Ctrl or Alt on their own, which only start one). What becomes of a key is its owner's
// business; the field types nothing itself, and keys pressed in it reach no shortcut of the window.
// Tab and Shift+Tab still move the focus on.
class CSK2HotKeyCtrl : public QLineEdit {
    Q_OBJECT
public:
    explicit CSK2HotKeyCtrl(QWidget* parent = nullptr);
    // Shift, Ctrl, Alt and their kin pressed on their own.
    static bool IsModifierKey(int key);

signals:
    void KeyPressed(QKeyCombination combination);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// The tool tips of the four list buttons: "Uusi (Ins)", "Poista (Del)", "Siirrä ylös (Alt+Ylänuoli)",
// "Siirrä alas (Alt+Alanuoli)", each part translated.
std::vector<std::wstring> ListBoxButtonToolTips();
// A number list's item: "%2d %s: %3u %s" with the place, "sija", the number and "pistettä".
std::wstring UintItemText(int position, unsigned value);
// An entered number: digits read with "%u"; no number gives 0.
unsigned ParseUintEntry(const QString& text);

// An editable list with New, Delete, Up and Down buttons (Ins, Del, Alt+Up, Alt+Down).
class CSK2VSListBox : public QWidget {
    Q_OBJECT
public:
    explicit CSK2VSListBox(QWidget* parent = nullptr);
    QListWidget* List() const { return list_; }
    // Takes the button tool tips again (after a language switch).
    void ApplyTexts();
    QToolButton* Button(int index) const { return buttons_[index]; }

    virtual void AddItem();
    virtual void RemoveItem();
    virtual void MoveItem(int delta);

protected:
    virtual void OnItemEdited(int row, const QString& text);
    virtual void OnItemAdded(int row);
    virtual void OnItemRemoved(int row);
    virtual void OnItemsSwapped(int row, int otherRow);
    bool eventFilter(QObject* watched, QEvent* event) override;

    QListWidget* list_;
    QToolButton* buttons_[4] = {};
    bool filling_ = false;
};

// Bound to a list of texts it does not own.
class CStringListBox : public CSK2VSListBox {
    Q_OBJECT
public:
    using CSK2VSListBox::CSK2VSListBox;
    void Bind(std::vector<std::wstring>* texts);

protected:
    void OnItemEdited(int row, const QString& text) override;
    void OnItemAdded(int row) override;
    void OnItemRemoved(int row) override;
    void OnItemsSwapped(int row, int otherRow) override;

private:
    std::vector<std::wstring>* texts_ = nullptr;
};

// Bound to a list of numbers it does not own; an item shows its place and points.
class CUINTListBox : public CSK2VSListBox {
    Q_OBJECT
public:
    explicit CUINTListBox(QWidget* parent = nullptr);
    void Bind(std::vector<unsigned>* values);
    void Relabel();

protected:
    void OnItemEdited(int row, const QString& text) override;
    void OnItemAdded(int row) override;
    void OnItemRemoved(int row) override;
    void OnItemsSwapped(int row, int otherRow) override;

private:
    std::vector<unsigned>* values_ = nullptr;
};

}  // namespace norvalo
