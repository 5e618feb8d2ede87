#pragma once
// The window's action list: the 19 actions with their object names, captions, hints,
// categories and help contexts. Pages look their actions up by name and connect them.

#include <QAction>
#include <QList>
#include <QString>

class QObject;

namespace quenlox::app {

/// Widget and action property holding the help context number.
inline constexpr const char* kHelpContextProperty = "helpContext";
/// Action property holding the category ("CSV", "Preset", "Chart", "ResGrid", "ResChart").
inline constexpr const char* kCategoryProperty = "category";

class TActionList {
  public:
    /// Creates the 19 actions, owned by `owner`.
    explicit TActionList(QObject* owner);

    /// The action of that object name (e.g. "LoadCSV"); never null for the 19 names.
    QAction* Action(const QString& name) const;
    const QList<QAction*>& Actions() const { return FActions; }
    /// Enables or disables every action whose category is exactly `category`.
    void SetCategoryEnabled(const QString& category, bool enabled);

  private:
    QList<QAction*> FActions;
};

}  // namespace quenlox::app
