// Qt front end: Qt widgets as the window seam's controls.
#include "controls_qt.h"

#include <algorithm>

namespace tessarin {

// Unit for unit: a lone surrogate (a name's escaped byte) and a leading
// U+FEFF must reach Qt and come back unchanged.
QString to_qstring(std::u16string_view text) {
    return QString(reinterpret_cast<const QChar*>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

std::u16string from_qstring(const QString& text) {
    return text.toStdU16String();
}

QtProgressControl::QtProgressControl(QProgressBar* bar) : QtWidgetControl(bar), m_bar(bar) {
    m_bar->setTextVisible(true);
    m_bar->setFormat(QString());
}

std::u16string QtProgressControl::text() const {
    return m_text;
}

void QtProgressControl::setText(std::u16string_view text) {
    m_text = text;
    // The bar expands only %p, %v and %m in its format and has no escape for
    // '%'; the percent texts hold none of those, so they show as they are.
    m_bar->setFormat(to_qstring(text));
}

void QtProgressControl::setRange(int low, int high) {
    m_bar->setRange(low, high);
}

std::pair<int, int> QtProgressControl::range() const {
    return {m_bar->minimum(), m_bar->maximum()};
}

void QtProgressControl::setPosition(int position) {
    // QProgressBar ignores values outside its range instead of holding them.
    m_bar->setValue(std::clamp(position, m_bar->minimum(), m_bar->maximum()));
}

QtComboControl::QtComboControl(QComboBox* combo) : QtWidgetControl(combo), m_combo(combo) {}

std::u16string QtComboControl::text() const {
    return from_qstring(m_combo->currentText());
}

void QtComboControl::setText(std::u16string_view text) {
    m_combo->setCurrentIndex(m_combo->findText(to_qstring(text)));
}

void QtComboControl::addItem(std::u16string_view text) {
    m_combo->addItem(to_qstring(text));
}

void QtComboControl::setCurrentIndex(int index) {
    m_combo->setCurrentIndex(index);
}

int QtComboControl::currentIndex() const {
    return m_combo->currentIndex();
}

}  // namespace tessarin
