/*
 * Checks a laid-out window for size problems. The window plus its frame is compared with an
 * available screen area, and each visible child with the window's rectangle. Each label, button,
 * line edit or combo box is checked for text that needs more room than its style gives it.
 * check_fit walks all descendants, need_of dispatches by widget type to a routine that returns the
 * text size and the room, and describe formats the collected problems one per line.
 */
#include "ui/fit_check.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <algorithm>
#include <optional>

#include "ui/screen_fit.h"

namespace rm::ui {
namespace {

// A QLineEdit keeps this much room on either side of its text inside the contents rectangle.
constexpr int kLineEditTextMargin = 2;

QString size_text(QSize s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); }

// Room needed by a text in a font: the widest line and the height of all lines.
QSize text_size(const QFontMetrics& fm, const QString& text) {
  const QStringList lines = text.split(QLatin1Char('\n'));
  int width = 0;
  for (const QString& line : lines) width = std::max(width, fm.horizontalAdvance(line));
  // Height counts each line at the font's line height, so a text with two newlines takes three
  // lines.
  return {width, fm.height() * int(lines.size())};
}

// Buttons show "&" as a mnemonic underline, not as a character.
QString shown_button_text(const QString& text) {
  QString out = text;
  // A doubled && is parked on a control character so that removing single mnemonic markers leaves
  // it alone, then restored as one literal &; "Save && &Exit" shows as "Save & Exit".
  out.replace(QLatin1String("&&"), QString(QChar(0x1)));
  out.remove(QLatin1Char('&'));
  out.replace(QChar(0x1), QLatin1Char('&'));
  return out;
}

struct Need {
  QSize text;
  QRect room;
};

std::optional<Need> label_need(const QLabel& label) {
  // Empty and pixmap labels have no text to fit; rich text is skipped because plain font metrics
  // do not measure it.
  if (label.text().isEmpty() || !label.pixmap().isNull()) return std::nullopt;
  if (label.textFormat() == Qt::RichText || (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text())))
    return std::nullopt;
  QRect room = label.contentsRect();
  // Only a positive indent narrows the room, while the margin narrows all four sides.
  const int indent = label.indent() > 0 ? label.indent() : 0;
  room.adjust(label.margin() + indent, label.margin(), -label.margin(), -label.margin());
  const QFontMetrics fm(label.font());
  if (label.wordWrap()) {
    const QRect bound =
        fm.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap | int(label.alignment()), label.text());
    return Need{bound.size(), room};
  }
  return Need{text_size(fm, label.text()), room};
}

std::optional<Need> button_need(const QAbstractButton& button) {
  const QString text = shown_button_text(button.text());
  if (text.isEmpty()) return std::nullopt;
  QStyleOptionButton option;
  option.initFrom(&button);
  option.text = button.text();
  option.icon = button.icon();
  option.iconSize = button.iconSize();
  QStyle::SubElement element = QStyle::SE_PushButtonContents;
  // The content rect comes from the style for the button's kind; buttons that are none of these
  // three kinds are not checked.
  if (qobject_cast<const QCheckBox*>(&button)) element = QStyle::SE_CheckBoxContents;
  else if (qobject_cast<const QRadioButton*>(&button)) element = QStyle::SE_RadioButtonContents;
  else if (!qobject_cast<const QPushButton*>(&button)) return std::nullopt;
  if (const auto* push = qobject_cast<const QPushButton*>(&button); push && push->isFlat()) {
    option.features |= QStyleOptionButton::Flat;
  }
  const QRect room = button.style()->subElementRect(element, &option, &button);
  QSize need = text_size(QFontMetrics(button.font()), text);
  // Push buttons draw their icon beside the text, so the icon width plus a 4 px gap counts toward
  // the needed width.
  if (!button.icon().isNull() && element == QStyle::SE_PushButtonContents)
    need.rwidth() += button.iconSize().width() + 4;
  return Need{need, room};
}

std::optional<Need> edit_need(const QLineEdit& edit) {
  // An empty edit is checked on its placeholder; otherwise displayText, as shown in the current
  // echo mode, is measured.
  const QString text = edit.text().isEmpty() ? edit.placeholderText() : edit.displayText();
  if (text.isEmpty()) return std::nullopt;
  QStyleOptionFrame option;
  option.initFrom(&edit);
  option.rect = edit.contentsRect();
  // The frame width counts only when the edit draws a frame.
  option.lineWidth = edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
  QRect room = edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
  const QMargins margins = edit.textMargins();
  room.adjust(margins.left() + kLineEditTextMargin, margins.top(), -margins.right() - kLineEditTextMargin,
              -margins.bottom());
  const QFontMetrics fm(edit.font());
  return Need{QSize(fm.horizontalAdvance(text), fm.height()), room};
}

std::optional<Need> combo_need(const QComboBox& combo) {
  if (combo.currentText().isEmpty()) return std::nullopt;
  QStyleOptionComboBox option;
  option.initFrom(&combo);
  option.editable = combo.isEditable();
  option.frame = combo.hasFrame();
  option.currentText = combo.currentText();
  // The room is the edit-field sub-control, which leaves out the drop-down arrow.
  const QRect room = combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo);
  return Need{text_size(QFontMetrics(combo.font()), combo.currentText()), room};
}

std::optional<Need> need_of(const QWidget& w) {
  // At most one branch applies to a widget, since none of the four types derives from another.
  if (const auto* label = qobject_cast<const QLabel*>(&w)) return label_need(*label);
  if (const auto* button = qobject_cast<const QAbstractButton*>(&w)) return button_need(*button);
  if (const auto* edit = qobject_cast<const QLineEdit*>(&w)) return edit_need(*edit);
  if (const auto* combo = qobject_cast<const QComboBox*>(&w)) return combo_need(*combo);
  return std::nullopt;
}

QString shown_text(const QWidget& w) {
  if (const auto* label = qobject_cast<const QLabel*>(&w)) return label->text();
  if (const auto* button = qobject_cast<const QAbstractButton*>(&w)) return button->text();
  if (const auto* edit = qobject_cast<const QLineEdit*>(&w)) return edit->text();
  if (const auto* combo = qobject_cast<const QComboBox*>(&w)) return combo->currentText();
  return {};
}

// Inside a scroll area's content a control may lie outside the window: it is scrolled to.
bool scrolled(const QWidget& w, const QWidget& window) {
  for (const QWidget* p = w.parentWidget(); p && p != &window; p = p->parentWidget()) {
    if (qobject_cast<const QScrollArea*>(p)) return true;
  }
  return false;
}

}  // namespace

std::vector<FitProblem> check_fit(const QWidget& window, const QSize& available_area) {
  std::vector<FitProblem> problems;
  // kWindowFrame is added so the window is compared with the area at its outer size.
  const QSize framed = window.size() + kWindowFrame;
  if (framed.width() > available_area.width() || framed.height() > available_area.height()) {
    problems.push_back({QString(), QStringLiteral("window %1 with its frame is %2, the screen offers %3")
                                       .arg(size_text(window.size()), size_text(framed), size_text(available_area))});
  }
  const QRect inside = window.rect();
  for (const QWidget* w : window.findChildren<QWidget*>()) {
    // Hidden controls and separate top-level windows among the descendants are skipped.
    if (!w->isVisibleTo(&window) || w->isWindow()) continue;
    const bool in_scroll = scrolled(*w, window);
    const QRect at(w->mapTo(&window, QPoint(0, 0)), w->size());
    // Controls inside a scroll area skip the bounds test because they can be scrolled into view,
    // but their text is still checked.
    if (!in_scroll && !inside.contains(at)) {
      problems.push_back({w->objectName(), QStringLiteral("at %1,%2 size %3 reaches past the window %4")
                                               .arg(at.x())
                                               .arg(at.y())
                                               .arg(size_text(at.size()), size_text(inside.size()))});
    }
    const std::optional<Need> need = need_of(*w);
    if (!need) continue;
    // Either dimension falling short gives a single problem.
    if (need->text.width() > need->room.width() || need->text.height() > need->room.height()) {
      problems.push_back(
          {w->objectName(), QStringLiteral("text \"%1\" needs %2, has %3")
                                .arg(shown_text(*w), size_text(need->text), size_text(need->room.size()))});
    }
  }
  return problems;
}

QString describe(const std::vector<FitProblem>& problems) {
  QString out;
  for (const FitProblem& p : problems) {
    // Problems not tied to a control have an empty name and show as (window).
    out += (p.control.isEmpty() ? QStringLiteral("(window)") : p.control) + QStringLiteral(": ") + p.problem +
           QLatin1Char('\n');
  }
  return out;
}

}  // namespace rm::ui
