// The cells of the library rows: each turns attributes of the row's library entry into what
// its column shows, and carries what a click or a double click on the column does.
#pragma once

#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

class CBaseListItem;
class CListWidge;
class IMemAPI;

class CBaseListItemElem {
public:
    CBaseListItemElem(int column, CBaseListItem* row, const QString& attribute);
    virtual ~CBaseListItemElem();
    CBaseListItemElem(const CBaseListItemElem&) = delete;
    CBaseListItemElem& operator=(const CBaseListItemElem&) = delete;

    virtual bool getText(QString& out) const;
    virtual bool getNumber(int& out) const;
    virtual bool setText(const QString& text);
    virtual bool setNumber(const int& value);
    virtual bool showsText() const = 0;
    virtual QString text(int flag) const;
    virtual QPixmap pixmap(bool variant);
    // A double click and a click on the column; true when the entry was changed.
    virtual bool edit(CListWidge* list, const QRect& cell, IMemAPI* api, const QPoint& pos) = 0;
    virtual bool click(CListWidge* list, const QRect& cell, IMemAPI* api, const QPoint& pos);
    virtual void setNumberFromRow(int value, int) { setNumber(value); }
    virtual void setTextFromRow(const QString& text) { setText(text); }
    virtual bool setEnabled(bool enabled);

    int column() const { return m_column; }
    const QString& attribute() const { return m_attribute; }
    int number() const { return m_number; }
    void setRowNumber(int number) { m_number = number; }
    bool isEnabled() const { return m_enabled; }

protected:
    CBaseListItem* row() const { return m_row; }
    // Read-only first, then protected: shows "Read only" or "Protected" and answers true.
    bool refusedWithMessage(CListWidge* list) const;
    // Read-only or protected, without a message.
    bool refused() const;

private:
    int m_column;
    QString m_attribute;
    CBaseListItem* m_row;
    int m_number = -1;
    bool m_enabled = true;
};

// The entry number through a printf-style format.
class CItemElemId : public CBaseListItemElem {
public:
    CItemElemId(int column, CBaseListItem* row, int number, const QString& attribute,
        const QString& format);
    void setValue(int number);
    bool getText(QString& out) const override;
    bool showsText() const override { return true; }
    bool edit(CListWidge*, const QRect&, IMemAPI*, const QPoint&) override { return false; }

private:
    QString m_text;
    QString m_format;
};

// A text attribute, edited in place; the replacement text stands for a missing text, and for
// a text equal to the match text.
class CItemElemSring : public CBaseListItemElem {
public:
    CItemElemSring(int column, CBaseListItem* row, const QString& attribute, int maxLength,
        const QString& replacement, const QString& match, const QString& unused = QString());
    bool getText(QString& out) const override;
    // The replacement text also when there is no entry to read.
    QString text(int flag) const override;
    bool showsText() const override { return true; }
    bool edit(CListWidge* list, const QRect& cell, IMemAPI* api, const QPoint& pos) override;
    int maxLength() const { return m_maxLength; }

private:
    QString m_replacement;
    QString m_match;
    int m_maxLength;
};

// A date-time attribute as "MM/dd/yyyy hh:mm:ss"; empty for the all-zero or an invalid one.
class CItemElemDate : public CItemElemSring {
public:
    static constexpr char kFormat[] = "MM/dd/yyyy hh:mm:ss";
    CItemElemDate(int column, CBaseListItem* row, const QString& attribute);
    bool getText(QString& out) const override;
    bool setText(const QString& text) override;
    bool edit(CListWidge*, const QRect&, IMemAPI*, const QPoint&) override { return false; }
};

// A picture chosen by state: the state is the last of the ";"-separated attributes that reads
// true ("None" never does).
class CItemElemPix : public CBaseListItemElem {
public:
    CItemElemPix(int column, CBaseListItem* row, const QString& attributes, bool clickable);
    void setPictures(const QStringList& names) { m_pictures = names; }
    const QStringList& pictures() const { return m_pictures; }
    bool showsText() const override { return false; }
    QPixmap pixmap(bool variant) override;
    bool click(CListWidge* list, const QRect& cell, IMemAPI* api, const QPoint& pos) override;
    bool edit(CListWidge* list, const QRect& cell, IMemAPI* api, const QPoint& pos) override;

    virtual void readState();
    virtual void writeState(bool on);
    virtual bool loadPicture(QPixmap& out, const QString& name, bool variant);
    int state() const { return m_state; }
    bool isClickable() const { return m_clickable; }

protected:
    int m_state = 0;

private:
    bool m_variant = false;
    QStringList m_pictures;
    QPixmap m_picture;
    bool m_clickable;
};

// The entry's type: "lib_type" + 1, the blank picture for an entry without data. A click
// changes nothing and reports no change.
class CItemElemPixIndicator : public CItemElemPix {
public:
    CItemElemPixIndicator(int column, CBaseListItem* row);
    void readState() override;
    void writeState(bool) override { }
    bool click(CListWidge*, const QRect&, IMemAPI*, const QPoint&) override { return false; }
    bool edit(CListWidge*, const QRect&, IMemAPI*, const QPoint&) override { return false; }
};

// Whether a dynamics entry fits a processor (element 54 the first, 57 the second) of the
// console's selected channel.
class CItemElemPixEffectiveDynamics : public CItemElemPix {
public:
    static constexpr int kFirstProcessor = 54;
    static constexpr int kSecondProcessor = 57;
    CItemElemPixEffectiveDynamics(int column, CBaseListItem* row, int processor);
    void readState() override;
    void writeState(bool) override { }
    bool click(CListWidge*, const QRect&, IMemAPI*, const QPoint&) override { return false; }
    bool edit(CListWidge*, const QRect&, IMemAPI*, const QPoint&) override { return false; }
    // Whether a dynamics type (0 gate to 6 de-esser) can go to a processor of a channel.
    static bool fits(int type, int processor, int selectedChannel);

private:
    int m_processor;
};

// A picture cell that shows a picture of its own while disabled (or the entry holds no data).
class CItemElemPixSwitch : public CItemElemPix {
public:
    CItemElemPixSwitch(int column, CBaseListItem* row, const QString& attribute);
    void setDisabledPicture(const QString& name) { m_disabled = name; }
    const QString& disabledPicture() const { return m_disabled; }
    QPixmap pixmap(bool variant) override;

protected:
    // Whether the state's picture shows (else the disabled one).
    virtual bool showsState() const;
    // Read-only and protected entries refuse with a message; the list's undo records are
    // dropped before the change. True when the click may go on.
    bool mayChange(CListWidge* list);

private:
    QString m_disabled;
};

// One focus-recall bit of "lib_focusrecall". A linked cell (WITH SEND under OUT) is enabled
// only while this bit is on, and is switched off with it.
class CItemElemPixFocus : public CItemElemPixSwitch {
public:
    CItemElemPixFocus(int column, CBaseListItem* row, int mask, bool enabled);
    void setLinked(CItemElemPixFocus* linked) { m_linked = linked; }
    int mask() const { return m_mask; }
    void readState() override;
    void writeState(bool on) override;
    bool click(CListWidge* list, const QRect& cell, IMemAPI* api, const QPoint& pos) override;

protected:
    bool showsState() const override;

private:
    int m_mask;
    CItemElemPixFocus* m_linked = nullptr;
};

// ALL: on while no focus bit is set; a click clears every bit.
class CItemElemPixFocusAll : public CItemElemPixSwitch {
public:
    CItemElemPixFocusAll(int column, CBaseListItem* row);
    void readState() override;
    void writeState(bool on) override;
    bool click(CListWidge* list, const QRect& cell, IMemAPI* api, const QPoint& pos) override;
};

// FADING: "lib_fadetime_level_on" switched on and off.
class CItemElemPixFading : public CItemElemPixSwitch {
public:
    CItemElemPixFading(int column, CBaseListItem* row);
    void readState() override;
    void writeState(bool on) override;
    bool click(CListWidge* list, const QRect& cell, IMemAPI* api, const QPoint& pos) override;
};

// The pictures of every cell of the plug-in: each image holds two variants one above the
// other, cut once per name and variant.
namespace NSLibraryPictures {
QPixmap picture(const QString& name, bool variant);
// The number a name was given on its first use; -1 for a name never asked.
int pictureNumber(const QString& name);
} // namespace NSLibraryPictures
