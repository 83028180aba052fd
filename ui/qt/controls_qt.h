// Qt front end: the controls of window_seam.h on Qt widgets.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "window_seam.h"

namespace tessarin {

// Wraps Qt widgets behind the control interfaces, so that the window logic reads and changes them
// without naming a Qt type. The text wrapper converts at each crossing, with to_qstring going in
// and from_qstring coming out. The wrappers keep plain pointers and delete nothing, so a widget
// has to outlive the calls made through its wrapper.
QString to_qstring(std::u16string_view text);
std::u16string from_qstring(const QString& text);

// Shared visibility and enabling of any widget.
template <typename Base>
class QtWidgetControl : public Base {
public:
    explicit QtWidgetControl(QWidget* widget) : m_widget(widget) {}
    bool isEnabled() const override { return m_widget->isEnabled(); }
    void setEnabled(bool enabled) override { m_widget->setEnabled(enabled); }
    // isHidden() tells only whether the widget itself was hidden. A control in a window that is
    // not shown yet therefore counts as visible, which QWidget::isVisible() would deny.
    bool isVisible() const override { return !m_widget->isHidden(); }
    void setVisible(bool visible) override { m_widget->setVisible(visible); }

private:
    QWidget* m_widget;
};

template <typename Widget>
class QtTextControl : public QtWidgetControl<Control> {
public:
    explicit QtTextControl(Widget* widget) : QtWidgetControl(widget), m_widget(widget) {}
    std::u16string text() const override { return from_qstring(m_widget->text()); }
    void setText(std::u16string_view text) override { m_widget->setText(to_qstring(text)); }

private:
    // The same widget as in the base, kept under its own type because QWidget has no text() or
    // setText().
    Widget* m_widget;
};

class QtProgressControl : public QtWidgetControl<ProgressControl> {
public:
    explicit QtProgressControl(QProgressBar* bar);
    std::u16string text() const override;
    void setText(std::u16string_view text) override;
    void setRange(int low, int high) override;
    std::pair<int, int> range() const override;
    void setPosition(int position) override;

private:
    QProgressBar* m_bar;
    std::u16string m_text;
};

class QtComboControl : public QtWidgetControl<ComboControl> {
public:
    explicit QtComboControl(QComboBox* combo);
    std::u16string text() const override;
    void setText(std::u16string_view text) override;
    void addItem(std::u16string_view text) override;
    void setCurrentIndex(int index) override;
    int currentIndex() const override;

private:
    QComboBox* m_combo;
};

}  // namespace tessarin
