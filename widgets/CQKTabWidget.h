// A row of tabs over a page stack: tabs from a ";"-separated title list.
#pragma once

#include <QColor>
#include <QStringList>
#include <QVector>
#include <QWidget>

class QWidgetStack;

// changeTab reports every selection with tabChanged, the first one too; a later change to the
// tab already current reports nothing, so a stack whose aboutToShow leads back to changeTab
// ends there. Shown with no tab chosen, the widget chooses tab 0. Titles are trimmed; an empty
// first or last title (a list joined from an empty one) makes no tab.
class CQKTabWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString titleString READ titleString WRITE setTitleString)
    Q_PROPERTY(int tabWidth READ tabWidth WRITE setTabWidth)
    Q_PROPERTY(QColor enblFontColor READ enblFontColor WRITE setEnblFontColor)
    Q_PROPERTY(QColor disablFontColor READ disablFontColor WRITE setDisablFontColor)
    Q_PROPERTY(QColor tabBGColour READ tabBGColour WRITE setTabBGColour)
    Q_PROPERTY(QColor disablTabColor READ disablTabColor WRITE setDisablTabColor)
    Q_PROPERTY(bool anchor READ anchor WRITE setAnchor)
    Q_PROPERTY(bool widgetStackAnchor READ widgetStackAnchor WRITE setWidgetStackAnchor)
    Q_PROPERTY(int widgetStackMarginBottom READ widgetStackMarginBottom
            WRITE setWidgetStackMarginBottom)
    Q_PROPERTY(int widgetStackMarginRight READ widgetStackMarginRight
            WRITE setWidgetStackMarginRight)
public:
    static constexpr int kTabHeight = 20;

    explicit CQKTabWidget(QWidget* parent = nullptr, const char* name = nullptr);
    ~CQKTabWidget() override;

    QString titleString() const { return m_titleString; }
    void setTitleString(const QString& titles);
    QStringList titles() const { return m_titles; }
    int count() const { return int(m_titles.size()); }
    int tabWidth() const { return m_tabWidth; }
    void setTabWidth(int pixels);
    QColor enblFontColor() const { return m_enabledText; }
    void setEnblFontColor(const QColor& color);
    QColor disablFontColor() const { return m_disabledText; }
    void setDisablFontColor(const QColor& color);
    QColor tabBGColour() const { return m_tabBackground; }
    void setTabBGColour(const QColor& color);
    QColor disablTabColor() const { return m_disabledTab; }
    void setDisablTabColor(const QColor& color);
    // Anchor: the tabs stay at the left edge (else they are centred).
    bool anchor() const { return m_anchor; }
    void setAnchor(bool on);
    // Stack anchor: a page stack child keeps its left and top and follows the widget's size,
    // the right margin from the right (as far as from the left unless one is given) and the
    // bottom margin from the bottom.
    bool widgetStackAnchor() const { return m_stackAnchor; }
    void setWidgetStackAnchor(bool on);
    int widgetStackMarginBottom() const { return m_stackBottom; }
    void setWidgetStackMarginBottom(int pixels);
    // -1: as far from the right as the stack stands from the left.
    int widgetStackMarginRight() const { return m_stackRight; }
    void setWidgetStackMarginRight(int pixels);
    void setTabEnabled(int index, bool enabled);
    bool isTabEnabled(int index) const;

    // The current tab, -1 before the first choice.
    int tabId() const { return m_current; }
    QRect tabRect(int index) const;

public slots:
    void changeTab(int index);

signals:
    void tabChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeStack();

    QString m_titleString;
    QStringList m_titles;
    QVector<bool> m_disabled;
    int m_tabWidth = 100;
    QColor m_enabledText { 255, 255, 255 };
    QColor m_disabledText { 102, 102, 102 };
    QColor m_tabBackground { 102, 102, 102 };
    QColor m_disabledTab { 0, 0, 0 };
    bool m_anchor = false;
    bool m_stackAnchor = false;
    int m_stackBottom = 0;
    int m_stackRight = -1;
    int m_current = -1;
    bool m_reported = false;
};
