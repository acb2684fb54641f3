/*
 * Builds the document module's start-up and shut-down sequences as ordered vectors of named steps,
 * and lets a caller splice an extra step in right after a named one. Start-up first resets the
 * application globals, then narrows them further: it gives B one zeroed slot, loads fonts, tags
 * and sizes, and only later fills slot 0 through BoxListClear(0). Shut-down releases every canvas
 * still in B before B itself is cleared. The step names matter only as anchors that
 * LifecycleStepInsert matches.
 */
#include "app/diagram/DocumentLifecycle.h"

#include "app/core/AddOnHooks.h"
#include "app/core/ApplicationGlobals.h"
#include "app/core/CanvasSize.h"
#include "app/core/DebugLog.h"
#include "app/core/IniFile.h"
#include "app/core/LayoutRecords.h"
#include "app/core/PrintRecords.h"
#include "app/core/Utilities.h"
#include "app/diagram/BoxList.h"
#include "app/diagram/CanvasOrder.h"
#include "app/diagram/FileInterface.h"
#include "app/diagram/FontAndColor.h"
#include "app/diagram/HistorySnapshots.h"
#include "app/diagram/ReportSetting.h"
#include "app/diagram/SearchEngine.h"
#include "app/diagram/TagTable.h"
#include "platform/system/System.h"

#include <algorithm>
#include <stdexcept>

namespace vellumora {

namespace {

// Slot 0 as start-up leaves it: every field zero, "" or empty, until BoxListClear(0) gives it lists.
CanvasRecord ZeroCanvasRecord()
{
    // Each header field is written to zero by hand, so slot 0 starts the same whatever
    // CanvasHeader's own defaults are.
    CanvasRecord record;
    CanvasHeader& h = record.header;
    h.firstBox = 0;
    h.windowState = 0;
    h.state = 0;
    h.freeBox = 0;
    h.freeSub = 0;
    return record;
}

} // namespace

// The order is load-bearing: the "B" step must precede "BoxListClear", which fills slot 0, and
// "ApplicationGlobals" must precede the steps that write single global fields.
std::vector<LifecycleStep> DocumentStartupSteps()
{
    return {
        {QStringLiteral("RandomSeed"), RandomSeed},
        {QStringLiteral("BasicDefineInitialize"), BasicDefineInitialize},
        {QStringLiteral("IniFileCheck"), IniFileCheck},
        {QStringLiteral("ReportIniCheck"), ReportIniCheck},
        {QStringLiteral("CatalogVolatileSection"),
         [] { CommonServices->CatalogVolatileSection(QStringLiteral("Clipboard")); }},
        {QStringLiteral("ApplicationGlobals"),
         [] {
             // Assigning the whole record here would overwrite DoubleClickTime and the histories,
             // so this step has to stay ahead of those two steps.
             ApplicationGlobals = ApplicationGlobalsRecord::Default;
             ApplicationGlobals.SearchSettings = SearchSettingsRecord::Default;
         }},
        {QStringLiteral("DoubleClickTime"),
         [] { ApplicationGlobals.DoubleClickTime = platform::system::DoubleClickTime(); }},
        {QStringLiteral("SearchHistory"),
         [] {
             ApplicationGlobals.SearchSettings.SearchHistory.clear();
             ApplicationGlobals.SearchSettings.ReplaceHistory.clear();
         }},
        {QStringLiteral("B"), [] { B.assign(1, ZeroCanvasRecord()); }},
        {QStringLiteral("SearchClear"), SearchClear},
        {QStringLiteral("DebugInitialize"), DebugInitialize},
        {QStringLiteral("UtilitiesInitialize"), UtilitiesInitialize},
        {QStringLiteral("FileInterfaceInit"), FileInterfaceInit},
        {QStringLiteral("CanvasOrderInitialize"), CanvasOrderInitialize},
        {QStringLiteral("HistoryClear"), HistoryClear},
        {QStringLiteral("CurrentFontColorState"), [] { CurrentFontColorState = FontColorState::Default; }},
        {QStringLiteral("CanvasSize"), [] { CanvasSize = CanvasSizeRecord::Default; }},
        {QStringLiteral("RS"), [] { RS = ReportSettingRecord::Default; }},
        {QStringLiteral("LO"), [] { LO = LayoutConstants::Default; }},
        {QStringLiteral("FontAndColorLoad"), FontAndColorLoad},
        {QStringLiteral("TagTableDefine"), TagTableDefine},
        {QStringLiteral("BoxListClear"), [] { BoxListClear(0); }},
        {QStringLiteral("CanvasSizeLoad"), CanvasSizeLoad},
        {QStringLiteral("ReportSettingApply"), ReportSettingApply},
        {QStringLiteral("AddOnMenuMake"), AddOnMenuMake},
    };
}

std::vector<LifecycleStep> DocumentShutdownSteps()
{
    return {
        {QStringLiteral("FileInterfaceTerm"), FileInterfaceTerm},
        {QStringLiteral("UtilitiesTerminate"), UtilitiesTerminate},
        {QStringLiteral("FontAndColorClear"), FontAndColorClear},
        {QStringLiteral("SearchTerminate"), SearchTerminate},
        {QStringLiteral("CanvasRelease"),
         [] {
             // Runs over each slot, 0 to B.size() - 1, while B still holds them; moved after the
             // "B" step, this loop would find nothing to release.
             for (std::size_t c = 0; c < B.size(); ++c)
                 CanvasRelease(static_cast<std::int16_t>(c));
         }},
        {QStringLiteral("B"), [] { B.clear(); }},
        {QStringLiteral("AddOnRelease"), AddOnRelease},
        {QStringLiteral("CanvasOrderReset"), CanvasOrderReset},
        {QStringLiteral("PadTablesClear"), PadTablesClear},
        {QStringLiteral("BasicDefineTerminate"), BasicDefineTerminate},
        {QStringLiteral("DebugLogClose"), DebugLogClose},
    };
}

void LifecycleStepInsert(std::vector<LifecycleStep>& steps, const QString& after, LifecycleStep step)
{
    // Only the first step with that name is found; any later duplicate is never an anchor.
    const auto at = std::find_if(steps.begin(), steps.end(), [&](const LifecycleStep& s) { return s.name == after; });
    // An unknown anchor throws instead of appending, so a misspelt name shows up at once.
    if (at == steps.end())
        throw std::logic_error("no start-up step " + after.toStdString());
    // at + 1 places the step directly after its anchor. Two inserts after the same anchor leave
    // the later one first: after "A" with steps X then Y, the order becomes A, Y, X.
    steps.insert(at + 1, std::move(step));
}

} // namespace vellumora
