/*
 * Parses menu XML with QXmlStreamReader into a tree of MenuEntry, recursing into each <group>.
 * Unknown elements are skipped with their content. Any XML error or a root other than <menu> fails
 * the whole parse and leaves the output untouched.
 */
#include "ui/menu_file.h"

#include <QXmlStreamReader>

namespace rm::ui {
namespace {

MenuEntry entry_from(const QXmlStreamReader& reader, MenuEntry::Kind kind) {
  const QXmlStreamAttributes a = reader.attributes();
  MenuEntry entry;
  entry.kind = kind;
  entry.name = a.value(QLatin1String("name")).toString();
  entry.text = a.value(QLatin1String("text")).toString();
  entry.user_data = a.value(QLatin1String("userdata")).toString();
  // Only the exact string "true" enables it; "TRUE" or "1" do not.
  entry.checkable = a.value(QLatin1String("checkable")) == QLatin1String("true");
  return entry;
}

// Reads the children of the element the reader stands on, up to its end element.
bool read_entries(QXmlStreamReader& reader, std::vector<MenuEntry>* entries) {
  while (reader.readNextStartElement()) {
    const auto name = reader.name();
    if (name == QLatin1String("item")) {
      entries->push_back(entry_from(reader, MenuEntry::Kind::Item));
      // Any children of an item or separator are skipped.
      reader.skipCurrentElement();
    } else if (name == QLatin1String("separator")) {
      entries->push_back(entry_from(reader, MenuEntry::Kind::Separator));
      reader.skipCurrentElement();
    } else if (name == QLatin1String("group")) {
      MenuEntry group = entry_from(reader, MenuEntry::Kind::Group);
      // The recursion reads the group's content up to its end element, so no skip is needed here.
      if (!read_entries(reader, &group.children)) return false;
      entries->push_back(std::move(group));
    } else {
      reader.skipCurrentElement();
    }
  }
  // readNextStartElement stops both at the parent's end element and on an error; hasError tells
  // the two apart.
  return !reader.hasError();
}

}  // namespace

bool parse_menu_file(const QByteArray& xml, std::vector<MenuEntry>* entries) {
  QXmlStreamReader reader(xml);
  if (!reader.readNextStartElement() || reader.name() != QLatin1String("menu")) return false;
  std::vector<MenuEntry> parsed;
  if (!read_entries(reader, &parsed)) return false;
  *entries = std::move(parsed);
  return true;
}

}  // namespace rm::ui
