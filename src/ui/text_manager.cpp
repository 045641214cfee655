/*
 * Holds the registered language files and the key-to-text table of the selected language in one
 * process-wide instance. select reads and parses a file into a fresh table, swaps it in only on
 * success, then re-applies the texts of every live window. translate, text and tr_filled all read
 * that table.
 */
#include "ui/text_manager.h"

#include <algorithm>
#include <QFile>
#include <QXmlStreamReader>

#include "base/log.h"
#include "ui/image.h"
#include "ui/window.h"

namespace rm::ui {

TextManager& TextManager::instance() {
  static TextManager manager;
  return manager;
}

void TextManager::add_language(const QString& name, const QString& file) { files_.insert(name, file); }

// Only text elements met after a language start element count. Ones with an empty key are skipped,
// and a duplicate key keeps the last text, since QHash::insert replaces.
bool TextManager::parse(const QByteArray& xml, QHash<QString, QString>* texts) {
  QXmlStreamReader reader(xml);
  QHash<QString, QString> parsed;
  bool in_language = false;
  while (!reader.atEnd()) {
    reader.readNext();
    if (!reader.isStartElement()) continue;
    if (reader.name() == QLatin1String("language")) {
      in_language = true;
    } else if (in_language && reader.name() == QLatin1String("text")) {
      const QString key = reader.attributes().value(QLatin1String("key")).toString();
      const QString text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
      if (!key.isEmpty()) parsed.insert(key, text);
    }
  }
  // On a parse error, or a file with no language element, *texts is left untouched.
  if (reader.hasError() || !in_language) return false;
  *texts = std::move(parsed);
  return true;
}

bool TextManager::select(const QString& name) {
  const auto it = files_.constFind(name);
  if (it == files_.constEnd()) {
    logf("language %s not registered\n", qPrintable(name));
    return false;
  }
  QFile file(skin_path(*it));
  QHash<QString, QString> texts;
  if (!file.open(QIODevice::ReadOnly) || !parse(file.readAll(), &texts)) {
    logf("language file %s not readable\n", qPrintable(*it));
    return false;
  }
  // Swapped only after a full parse, so a failing file keeps the previous language in place.
  texts_ = std::move(texts);
  current_ = name;
  for (Window* window : Window::live_windows()) window->apply_texts();
  return true;
}

QString TextManager::translate(const QString& text) const {
  if (!text.startsWith(QLatin1String("${")) || !text.endsWith(QLatin1Char('}'))) return text;
  // For "${abc}", mid(2, size - 3) strips the two-character "${" and the closing "}", giving
  // "abc".
  const auto it = texts_.constFind(text.mid(2, text.size() - 3));
  return it == texts_.constEnd() ? text : *it;
}

QString TextManager::text(const QString& key) const {
  const auto it = texts_.constFind(key);
  return it == texts_.constEnd() ? QStringLiteral("${%1}").arg(key) : *it;
}

void TextManager::reset() {
  files_.clear();
  texts_.clear();
  current_.clear();
}

QString tr_key(const QString& text) { return TextManager::instance().translate(text); }

QString tr_filled(const QString& key, const QStringList& values) {
  QString text = tr_key(key);
  qsizetype from = 0;
  for (const QString& v : values) {
    const qsizetype d = text.indexOf(QLatin1String("%d"), from);
    const qsizetype s = text.indexOf(QLatin1String("%s"), from);
    // The earlier of "%d" and "%s" is filled, whichever kind it is; "%s has %d" with the values
    // "A" and "2" becomes "A has 2".
    const qsizetype at = d < 0 ? s : (s < 0 ? d : std::min(d, s));
    if (at < 0) break;
    text.replace(at, 2, v);
    // The search resumes after the inserted value, so a value that itself contains "%d" is not
    // filled again.
    from = at + v.size();
  }
  return text;
}

}  // namespace rm::ui
