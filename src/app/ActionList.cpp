/*
 * Builds the window's actions from one constant table and keeps them in table order. The
 * constructor copies each row into a QAction, storing category and help context as dynamic
 * properties; Action and SetCategoryEnabled later search those objects, not the table.
 */
#include "ActionList.h"

#include <QObject>

namespace quenlox::app {

namespace {

// One row of the table; hint serves as both tooltip and status tip, and checked is the initial
// state.
struct TActionDefinition {
    const char* name;
    const char* category;
    const char* caption;
    const char* hint;
    int helpContext;  // 0: none
    bool checkable;
    bool checked;
};

// The name column is the lookup key and must stay unique, since several rows share the caption
// "Save". SaveAllGeneratedCode has an empty category, so enabling or disabling a named category
// leaves it alone.
constexpr TActionDefinition kActions[] = {
    {"NewPreset", "Preset", "New formula", "New formula", 194, false, false},
    {"LoadPreset", "Preset", "Load formula", "Load formula", 195, false, false},
    {"SaveAsPreset", "Preset", "Save", "Save formula.", 196, false, false},
    {"CheckSyntax", "Preset", "Check Syntax", "Check Syntax", 197, false, false},
    {"CheckRange", "Preset", "Check Range", "Output values range", 198, false, false},
    {"ClearGrid", "CSV", "Clear", "Clear All cells", 193, false, false},
    {"LoadCSV", "CSV", "Load CSV", "Load data from CSV file.", 190, false, false},
    {"SaveAsCSV", "CSV", "Save", "Save grid data to CSV file.", 191, false, false},
    {"SortCSV", "CSV", "Sort data in table", "Sort data in table", 192, false, false},
    {"RefreshChart", "Chart", "Refresh Chart", "Refreshes chart", 0, false, false},
    {"ScaleResistanceLinearAxis", "Chart", "Scale linear", "Linear scale of Y axis.", 201, true,
     true},
    {"ScaleResistanceLogarithmicAxis", "Chart", "Scale logarithmic", "Logarithmic scale of Y axis.",
     189, true, false},
    {"CopyToClipBoard", "Chart", "CopyToClipBoard", "Copy chart image to clipboard", 188, false,
     false},
    {"SaveAllGeneratedCode", "", "Save", "Save all generated code", 0, false, false},
    {"SaveResGrid", "ResGrid", "Save", "Save Result Grid to CSV file", 200, false, false},
    {"LinearResChart", "ResChart", "Scale linear", "Linear scale of Y axis.", 189, true, true},
    {"LogarithmicScaleResChart", "ResChart", "Scale logarithmic", "Logarithmic scale of Y axis.",
     201, true, false},
    {"ShowPoints", "ResChart", "Show points", "Show points", 0, true, false},
    {"CopyResToClipBoard", "ResChart", "Copy to ClipBoard", "Copy chart to clipboard", 199, false,
     false},
};

}  // namespace

TActionList::TActionList(QObject* owner) {
    for (const auto& definition : kActions) {
        auto* action = new QAction(QString::fromUtf8(definition.caption), owner);
        action->setObjectName(QString::fromUtf8(definition.name));
        action->setToolTip(QString::fromUtf8(definition.hint));
        action->setStatusTip(QString::fromUtf8(definition.hint));
        action->setProperty(kCategoryProperty, QString::fromUtf8(definition.category));
        // With 0 the property stays unset, so a reader gets an invalid QVariant instead of a
        // context number.
        if (definition.helpContext != 0)
            action->setProperty(kHelpContextProperty, definition.helpContext);
        action->setCheckable(definition.checkable);
        action->setChecked(definition.checked);
        FActions.append(action);
    }
}

// Compares names exactly, including case, and returns null for an unknown one, so a renamed table
// row must be renamed at its callers too.
QAction* TActionList::Action(const QString& name) const {
    for (QAction* action : FActions)
        if (action->objectName() == name)
            return action;
    return nullptr;
}

// "Chart" does not touch the "ResChart" actions, and an unknown category changes nothing.
void TActionList::SetCategoryEnabled(const QString& category, bool enabled) {
    for (QAction* action : FActions)
        if (action->property(kCategoryProperty).toString() == category)
            action->setEnabled(enabled);
}

}  // namespace quenlox::app
