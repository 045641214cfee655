#pragma once
// Language texts. A language is a name ("en", "cn_zh", "ru") and a language file under the skin
// ("lan/lan_en.xml", format in skin/README.md). A text beginning with "${" and ending with "}" is a
// key replaced by the current language's text; an unknown key, or any other text, stays unchanged.
// Selecting another language re-applies the texts of every live Window.
#include <QHash>
#include <QString>

namespace rm::ui {

class TextManager {
 public:
  static TextManager& instance();

  // Registers a language file (path relative to the skin, or a ":/" or file-system path).
  void add_language(const QString& name, const QString& file);
  // Loads the language's file and makes it current; re-applies all window texts. False (and the
  // current language kept) when the name is not registered or its file cannot be read.
  bool select(const QString& name);
  QString current() const { return current_; }

  // "${key}" -> the text of key; anything else unchanged.
  QString translate(const QString& text) const;
  // The text of a bare key ("tips"), or "${key}" when unknown.
  QString text(const QString& key) const;
  // Number of keys of the current language.
  int size() const { return texts_.size(); }

  // Parses a language file's content into key -> text. False on malformed XML.
  static bool parse(const QByteArray& xml, QHash<QString, QString>* texts);

  // Test hook: forgets all languages and texts.
  void reset();

 private:
  QHash<QString, QString> files_;
  QHash<QString, QString> texts_;
  QString current_;
};

// Shorthand for TextManager::instance().translate(text).
QString tr_key(const QString& text);

// The translated text with its "%d" and "%s" filled in order from `values`. Texts come from
// language files, so they are never used as printf formats.
QString tr_filled(const QString& text, const QStringList& values);

}  // namespace rm::ui
