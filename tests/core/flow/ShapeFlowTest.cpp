// The flow's breakpoint and indexed tables: sized by the inputs or by a target error, held
// with their error and shown by the results view, kept in the project, reported, stamped and
// stopped like any long job.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ErrorMessage.h"
#include "flow/Flow.h"
#include "util/Messages.h"
#include "util/StopToken.h"

namespace quenlox {
namespace {

using quenlox::testing::ErrorMessageOf;

TProjectNumber N(const char* text) {
    return TProjectNumber::Parse(text);
}

/// The README's 10 kOhm NTC on the start formula, 10 bit, -40..125.
TProject ReadmeProject(TTableShape shape) {
    TProject project;
    // Coefficients are set without naming a form, so the project relies on the default one. It has
    // neither a target error nor a size: a test adds Sweep.MaxError to have the size chosen, or
    // Code.Entries or Code.IndexShift to fix it.
    project.Characteristic.Coefficients = {N("1.009249522e-3"), N("2.378405444e-4"),
                                           N("2.019202697e-7")};
    project.Adc = {10, false};
    project.Sweep = {N("-40"), N("125"), N("5"), std::nullopt, std::nullopt};
    project.Code.Shape = shape;
    return project;
}

// Stops before any text is generated. The sweep stage already includes the choice of a breakpoint
// or indexed table, which is why the tests can read ShapedTable() right after ApplyProject.
TApplyOptions ThroughTheSweep() {
    TApplyOptions options;
    options.Through = TApplyStage::asSweep;
    return options;
}

TEST(ShapeFlow, ATargetErrorSizesTheTableAndStaysTheProjects) {
    const struct {
        TTableShape shape;
        const char* target;
    } cases[] = {{TTableShape::tsBreakpoints, "0.05"}, {TTableShape::tsIndexed, "0.03"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(ShapeName(c.shape)));
        TProject project = ReadmeProject(c.shape);
        project.Sweep.MaxError = N(c.target);
        std::vector<std::pair<TTableShape, int>> chosen;
        TApplyOptions options = ThroughTheSweep();
        // Records each size the flow reports, so that the test can tell a single choice from a
        // repeated one and compare it with the size the flow ends up holding.
        options.SizeChosen = [&](TTableShape shape, int size) { chosen.push_back({shape, size}); };
        // With these two shapes a target error is met by the size of the table and not by a finer
        // temperature step, so a call here is a failure.
        options.StepChosen = [](long double) { ADD_FAILURE() << "a step was chosen"; };
        TQuenloxFlow flow(QUENLOX_TEMPLATE_DIR);
        flow.ApplyProject(project, options);

        ASSERT_EQ(chosen.size(), 1u);
        EXPECT_EQ(chosen[0].first, c.shape);
        EXPECT_EQ(chosen[0].second, flow.ShapeSize());
        ASSERT_TRUE(flow.ShapedTable().has_value());
        const TShapedResult& result = *flow.ShapedTable();
        EXPECT_EQ(result.Table.Shape, c.shape);
        EXPECT_LE(result.MaxError, project.Sweep.MaxError->Value);
        // The size means something different for each shape: breakpoints count their entries,
        // while an indexed table is sized by its shift. The entry count therefore has to be read
        // from the table itself, and only for breakpoints does it equal the flow's size.
        const std::size_t entries = c.shape == TTableShape::tsBreakpoints
                                        ? result.Table.Breakpoints.Codes.size()
                                        : result.Table.Indexed.Temperatures.Size();
        if (c.shape == TTableShape::tsBreakpoints) {
            EXPECT_EQ(entries, static_cast<std::size_t>(flow.Entries()));
        } else {
            EXPECT_EQ(result.Table.Indexed.Shift, flow.IndexShift());
        }
        // The results grid shows the entries, in rising code.
        ASSERT_EQ(flow.Results().RowCount(), static_cast<int>(entries));
        for (int i = 0; i + 1 < flow.Results().RowCount(); ++i)
            EXPECT_LT(flow.Results().Code(i), flow.Results().Code(i + 1));
        // The report of the table is that of its entries.
        const TAccuracyReport report = flow.AccuracyReportJob()();
        EXPECT_EQ(report.Shape, c.shape);
        EXPECT_EQ(report.Rows, static_cast<int>(entries));
        // The comparison is exact, so the report and the table must agree to the last bit. A
        // report without an error becomes -1, which no real maximum error equals.
        EXPECT_EQ(report.MaxError.value_or(-1), result.MaxError);

        // The size a target chose gives the target back; a size of the user's own does not.
        EXPECT_EQ(flow.CurrentProject(), project);
        // Moves the size by one, which counts as the user's own choice: the target goes and the
        // size of this shape alone is saved. The indexed branch needs a chosen shift of at least
        // 1, because 0 is the lowest one accepted.
        if (c.shape == TTableShape::tsBreakpoints)
            flow.SetEntries(flow.Entries() + 1);
        else
            flow.SetIndexShift(flow.IndexShift() - 1);
        const TProject changed = flow.CurrentProject();
        EXPECT_EQ(changed.Sweep.MaxError, std::nullopt);
        EXPECT_EQ(changed.Code.Entries.has_value(), c.shape == TTableShape::tsBreakpoints);
        EXPECT_EQ(changed.Code.IndexShift.has_value(), c.shape == TTableShape::tsIndexed);
    }
}

TEST(ShapeFlow, TheShapeInEffectChoosesOrDropsTheTable) {
    TProject project = ReadmeProject(TTableShape::tsBreakpoints);
    project.Code.Entries = 8;
    TQuenloxFlow flow(QUENLOX_TEMPLATE_DIR);
    flow.ApplyProject(project, ThroughTheSweep());
    ASSERT_TRUE(flow.ShapedTable().has_value());
    EXPECT_EQ(flow.ShapedTable()->Table.Breakpoints.Codes.size(), 8u);
    EXPECT_EQ(flow.CurrentProject(), project);

    std::vector<int> positions;
    flow.SetShape(TTableShape::tsIndexed);
    // The new shape has no table until ChooseTableShape runs. That call returns a non-null result
    // here and sets the table that ShapedTable() shows.
    flow.SetIndexShift(6);
    ASSERT_NE(flow.ChooseTableShape([&](int position) { positions.push_back(position); }), nullptr);
    EXPECT_EQ(flow.ShapedTable()->Table.Indexed.Shift, 6);
    // Progress may repeat a position but must not go back, and it has to end at 100.
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_EQ(positions.back(), 100);

    // Another shape drops the table; a generation chooses the one of its shape first.
    flow.SetShape(TTableShape::tsBreakpoints);
    EXPECT_FALSE(flow.ShapedTable().has_value());
    // No choice is made by hand here. The header says 8 entries because the size of the
    // breakpoints outlived the switch to the indexed shape and back, and the generation picked it
    // up again.
    flow.GenerateCHeader();
    EXPECT_NE(flow.CHeaderText().find("Shape:          breakpoints, 8 entries"), std::string::npos)
        << flow.CHeaderText();
    ASSERT_TRUE(flow.ShapedTable().has_value());
    EXPECT_EQ(flow.ShapedTable()->Table.Shape, TTableShape::tsBreakpoints);

    flow.SetShape(TTableShape::tsUniform);
    EXPECT_FALSE(flow.ShapedTable().has_value());
    // A uniform table has nothing to choose, so the call returns null instead of failing, and the
    // accuracy report falls back to the uniform table.
    EXPECT_EQ(flow.ChooseTableShape(), nullptr);
    EXPECT_EQ(flow.AccuracyReportJob()().Shape, TTableShape::tsUniform);

    EXPECT_EQ(ErrorMessageOf([&] { flow.SetEntries(1); }),
              "The number of entries must be between 2 and 65535, not 1");
    EXPECT_EQ(ErrorMessageOf([&] { flow.SetIndexShift(9); }),
              "The index shift must be between 0 and 8, not 9");
}

/// A generation after a new size chooses the table of that size, so that the generated code
/// and the saved project agree.
TEST(ShapeFlow, AGenerationAfterANewSizeChoosesTheTableOfThatSize) {
    const struct {
        TTableShape shape;
        int size;
        // Calls the setter that belongs to the shape, so that one loop body can serve both cases:
        // entries go from 8 to 10, the index shift from 6 to 4.
        std::function<void(TQuenloxFlow&, int)> resize;
        const char* shapeLine;
    } cases[] = {
        {TTableShape::tsBreakpoints, 8, [](TQuenloxFlow& f, int n) { f.SetEntries(n); },
         "Shape:          breakpoints, 10 entries"},
        {TTableShape::tsIndexed, 6, [](TQuenloxFlow& f, int n) { f.SetIndexShift(n); },
         "Shape:          indexed, index shift 4, "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(ShapeName(c.shape)));
        TProject project = ReadmeProject(c.shape);
        // Both sizes get the same number, and only the one of the shape in effect counts. This
        // works because 8 and 6 are each valid as an entry count and as a shift.
        project.Code.Entries = c.size;
        project.Code.IndexShift = c.size;
        TQuenloxFlow flow(QUENLOX_TEMPLATE_DIR);
        flow.ApplyProject(project, ThroughTheSweep());
        ASSERT_TRUE(flow.ShapedTable().has_value());
        const int size = c.shape == TTableShape::tsBreakpoints ? 10 : 4;
        // ChooseTableShape is deliberately not called between the new size and the generation. The
        // flow still holds the table of the old size at this point, so a generation that reused it
        // would write 8 entries into the header while the project saved 10.
        c.resize(flow, size);
        flow.GenerateCHeader();
        EXPECT_NE(flow.CHeaderText().find(c.shapeLine), std::string::npos) << flow.CHeaderText();
        const TCodeInput& saved = flow.CurrentProject().Code;
        EXPECT_EQ(c.shape == TTableShape::tsBreakpoints ? saved.Entries : saved.IndexShift, size);
    }
}

TEST(ShapeFlow, TheSizeAsTypedIsAWholeNumberInRange) {
    TQuenloxFlow flow(QUENLOX_TEMPLATE_DIR);
    flow.SetShape(TTableShape::tsBreakpoints);
    // Blanks around the number and a leading plus sign are accepted.
    flow.SetShapeSizeText(" 40 ");
    EXPECT_EQ(flow.Entries(), 40);
    flow.SetShapeSizeText("+12");
    EXPECT_EQ(flow.Entries(), 12);
    // The message quotes the text without its surrounding blanks, so " 1.5" is reported as 1.5.
    // The eleven-digit number does not fit a 32-bit integer and has to be refused as typed, not
    // wrapped into some other size.
    const struct {
        TTableShape Shape;
        const char* Text;
        const char* Message;
    } kRefused[] = {
        {TTableShape::tsBreakpoints, " 1.5", "between 2 and 65535, not 1.5"},
        {TTableShape::tsBreakpoints, "", "between 2 and 65535, not "},
        {TTableShape::tsBreakpoints, "99999999999", "between 2 and 65535, not 99999999999"},
        {TTableShape::tsBreakpoints, "1", "between 2 and 65535, not 1"},
        {TTableShape::tsIndexed, "x3", "between 0 and 8, not x3"},
        {TTableShape::tsIndexed, "9", "between 0 and 8, not 9"},
    };
    for (const auto& refused : kRefused) {
        flow.SetShape(refused.Shape);
        // ShapeSize() follows the shape in effect, so it is read after SetShape. A refused text
        // must leave that size as it was.
        const int before = flow.ShapeSize();
        const std::string message = ErrorMessageOf([&] { flow.SetShapeSizeText(refused.Text); });
        EXPECT_NE(message.find(refused.Message), std::string::npos) << message;
        EXPECT_EQ(flow.ShapeSize(), before) << refused.Text;
    }
    flow.SetShape(TTableShape::tsIndexed);
    flow.SetShapeSizeText("3");
    EXPECT_EQ(flow.IndexShift(), 3);
    // Each shape keeps its own size: the entries are still the 12 accepted above, untouched by the
    // refused texts and by the new shift.
    EXPECT_EQ(flow.Entries(), 12);
}

TEST(ShapeFlow, ACancelledChoiceKeepsTheEarlierTable) {
    TProject project = ReadmeProject(TTableShape::tsBreakpoints);
    TQuenloxFlow flow(QUENLOX_TEMPLATE_DIR);
    flow.ApplyProject(project, ThroughTheSweep());
    // A copy, because the flow's own table is what a wrongly completed choice would replace.
    const TBreakpointTable earlier = flow.ShapedTable()->Table.Breakpoints;
    // The new size makes the coming choice differ from the earlier table, so keeping the old codes
    // cannot be mistaken for choosing the same table again.
    flow.SetEntries(40);
    TStopToken token;
    const TStopScope scope(&token);
    EXPECT_EQ(ErrorMessageOf([&] {
                  flow.ChooseTableShape([&](int position) {
                      // The stop is requested from within the progress callback, past position 20,
                      // so it reaches a choice that is already under way and not one that has yet
                      // to start.
                      if (position > 20)
                          token.RequestStop();
                  });
              }),
              msg::kSweepCancelled);
    ASSERT_TRUE(flow.ShapedTable().has_value());
    EXPECT_EQ(flow.ShapedTable()->Table.Breakpoints.Codes, earlier.Codes);
}

/// What a run leaves behind: the sweep, the element type, the results, the shaped table,
/// its size and the texts.
struct TRunState {
    std::vector<double> Values;
    std::vector<double> Temperatures;
    TCType ElementType;
    std::vector<double> ResultCodes;
    // These three come from the breakpoint table alone and stay empty without a shaped table,
    // whereas ResultCodes above holds what the results view shows.
    std::vector<std::int32_t> Codes;
    std::vector<std::int16_t> Hundredths;
    int Entries;
    std::string CHeader, CSource, AsmSource, AsmInclude;
};

// Copies the data out of the flow instead of keeping its spans and references, since the next run
// may overwrite what they point to and the state before would then change along with the state
// after.
TRunState RunStateOf(const TQuenloxFlow& flow) {
    TRunState state;
    const std::span<const double> values = flow.ResultTable().CountedValues();
    const std::span<const double> temperatures = flow.ResultTable().CountedTemperatures();
    state.Values.assign(values.begin(), values.end());
    state.Temperatures.assign(temperatures.begin(), temperatures.end());
    state.ElementType = flow.Configuration.ElementType;
    for (int i = 0; i < flow.Results().RowCount(); ++i)
        state.ResultCodes.push_back(flow.Results().Code(i));
    if (flow.ShapedTable()) {
        state.Codes = flow.ShapedTable()->Table.Breakpoints.Codes;
        state.Hundredths = flow.ShapedTable()->Table.Breakpoints.Temperatures.Hundredths;
    }
    state.Entries = flow.Entries();
    const TGeneratedTexts& texts = flow.GeneratedTexts();
    state.CHeader = texts.CHeader.Bytes();
    state.CSource = texts.CSource.Bytes();
    state.AsmSource = texts.AsmSource.Bytes();
    state.AsmInclude = texts.AsmInclude.Bytes();
    return state;
}

/// Next after a change of the range and the size: when the choice after its sweep is
/// cancelled or fails, or a project's target cannot be met, everything of the run before
/// stays, the sweep's table and the element type included.
TEST(ShapeFlow, AChoiceThatFailsAfterItsSweepLeavesTheRunBefore) {
    TProject project = ReadmeProject(TTableShape::tsBreakpoints);
    project.Code.Entries = 8;
    const struct {
        const char* name;
        std::string message;
        std::function<void(TQuenloxFlow&)> run;
    } cases[] = {
        {"cancelled", std::string(msg::kSweepCancelled),
         [](TQuenloxFlow& flow) {
             TStopToken token;
             const TStopScope scope(&token);
             // The stop waits until the bar is past 50, so the run has done part of its work, and
             // has something to undo, when it is cancelled.
             flow.RunCodeTableGeneration([&](int position) {
                 if (position > 50)
                     token.RequestStop();
             });
         }},
        {"turning formula",
         "The formula's code is not monotonic over the sweep range (it turns near 40), so a "
         "temperature cannot be found for each code",
         [](TQuenloxFlow& flow) {
             // The code peaks at 1000 where Tk is 40 and falls on both sides: Tk = 20 and Tk = 60
             // both give 960, so that code has no single temperature.
             flow.SetFormulaText("NADC = 1000 - (Tk - 40) * (Tk - 40) / 10\n");
             flow.RunCodeTableGeneration();
         }},
        {"unreachable target", "",
         [&project](TQuenloxFlow& flow) {
             TProject strict = project;
             // The fixed size has to go, so that the target error is what sizes the table. The
             // changes are made to a copy, as the other cases share the project.
             strict.Code.Entries.reset();
             strict.Sweep.MaxError = N("0.0001");
             flow.ApplyProject(strict);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TQuenloxFlow flow(QUENLOX_TEMPLATE_DIR);
        flow.ApplyProject(project);
        const TRunState before = RunStateOf(flow);
        // Makes sure there is a full run to compare with; otherwise two empty states would pass as
        // unchanged.
        ASSERT_FALSE(before.CHeader.empty());
        ASSERT_EQ(before.Codes.size(), 8u);
        // A sweep of a wider range into 16-bit codes: a new table, a new element type.
        flow.SetAdc(16, true);
        flow.SetSweepMin(-55);
        flow.SetSweepMax(150);
        flow.SetEntries(40);
        const std::string message = ErrorMessageOf([&] { c.run(flow); });
        // An empty expected message means that the wording is left open: the error only has to
        // name the target that could not be met.
        if (c.message.empty())
            EXPECT_NE(message.find("0.0001"), std::string::npos) << message;
        else
            EXPECT_EQ(message, c.message);
        const TRunState after = RunStateOf(flow);
        EXPECT_EQ(after.Values, before.Values);
        EXPECT_EQ(after.Temperatures, before.Temperatures);
        EXPECT_EQ(after.ElementType, before.ElementType);
        EXPECT_EQ(after.ResultCodes, before.ResultCodes);
        EXPECT_EQ(after.Codes, before.Codes);
        EXPECT_EQ(after.Hundredths, before.Hundredths);
        // The number of entries is an input and not a product of the run, so it stays at the 40
        // set above while the table kept from before still has 8.
        EXPECT_EQ(after.Entries, 40);
        EXPECT_TRUE(after.CHeader == before.CHeader && after.CSource == before.CSource &&
                    after.AsmSource == before.AsmSource && after.AsmInclude == before.AsmInclude);
    }
}

/// With a formula that takes a while, the true temperatures are most of the choice's time:
/// the bar moves all through them, and not only through the choice after them.
TEST(ShapeFlow, TheChoiceProgressMovesThroughTheTrueTemperatures) {
    TProject project = ReadmeProject(TTableShape::tsBreakpoints);
    // The loop only costs time: X does not enter NADC, so the table is that of a plain divider
    // while each evaluation of the formula takes 300 square roots.
    project.Formula.Lines = {"X = 0", "FOR I = 1 TO 300", "  X = Sqrt(X + I)", "NEXT I",
                             "NADC = NADCMax * Rt / (Rt + 5000)"};
    TQuenloxFlow flow(QUENLOX_TEMPLATE_DIR);
    flow.ApplyProject(project, ThroughTheSweep());
    // The sweep is already done by ApplyProject, so the time measured from here on is that of the
    // choice alone.
    flow.SetEntries(20);
    using TClock = std::chrono::steady_clock;
    std::vector<std::pair<int, TClock::time_point>> reports;
    const TClock::time_point start = TClock::now();
    ASSERT_NE(flow.ChooseTableShape([&](int position) {
        reports.push_back({position, TClock::now()});
    }),
              nullptr);
    ASSERT_GT(reports.size(), 20u);
    EXPECT_EQ(reports.front().first, 0);
    EXPECT_EQ(reports.back().first, 100);
    // No stretch without a report takes half the time.
    const TClock::duration whole = reports.back().second - start;
    // The first gap runs from the start of the call, so a long silence before the first report
    // counts too. If the whole choice takes 2 seconds, each gap has to stay under 1 second. The
    // positions must rise strictly, so none is reported twice.
    TClock::time_point before = start;
    for (std::size_t i = 0; i < reports.size(); ++i) {
        if (i > 0) {
            EXPECT_GT(reports[i].first, reports[i - 1].first);
        }
        EXPECT_LT(reports[i].second - before, whole / 2) << "before " << reports[i].first;
        before = reports[i].second;
    }
}

TEST(ShapeFlow, TheShapeReadsItsTemplatesAndStampsItsTable) {
    TQuenloxFlow flow(QUENLOX_TEMPLATE_DIR);
    flow.ApplyProject(ReadmeProject(TTableShape::tsUniform), ThroughTheSweep());
    const std::string uniform = flow.RunStamp();
    const std::vector<std::string> made = flow.MadeFrom();
    EXPECT_NE(std::find(made.begin(), made.end(), "Shape:          uniform"), made.end());

    TProject project = ReadmeProject(TTableShape::tsBreakpoints);
    project.Code.Entries = 12;
    flow.ApplyProject(project, ThroughTheSweep());
    const std::vector<std::string> inputs = flow.InputFiles();
    EXPECT_EQ(flow.TemplateSet().Shape, TTableShape::tsBreakpoints);
    // The template looked for is the one of the shape now in effect: TemplateSet() carries the
    // shape into the file name.
    EXPECT_NE(
        std::find(inputs.begin(), inputs.end(),
                  TemplatePath(QUENLOX_TEMPLATE_DIR,
                               TemplateFileName(TGeneratedOutput::goCHeader, flow.TemplateSet()))),
        inputs.end());
    const std::vector<std::string> shapedMade = flow.MadeFrom();
    EXPECT_NE(
        std::find(shapedMade.begin(), shapedMade.end(), "Shape:          breakpoints, 12 entries"),
        shapedMade.end());
    const std::string twelve = flow.RunStamp();
    flow.SetEntries(13);
    // The stamp is compared after a new choice, when the table really has 13 entries, so one entry
    // more is enough to change it.
    flow.ChooseTableShape();
    EXPECT_NE(flow.RunStamp(), twelve);
    EXPECT_NE(twelve, uniform);

    // The budget of a table without a step of its own has a row per degree.
    const TBudgetInput budget = flow.BudgetInput();
    // From -40 to 125 in steps of 1 makes 165 steps and so 166 rows, although the project itself
    // gives a step of 5.
    EXPECT_EQ(budget.Rows.Count, 166);
    EXPECT_EQ(budget.Rows.Step, 1);
}

TEST(ShapeFlow, ADescendingRangeWithAShapeOrATargetNeedsNoStep) {
    for (const TTableShape shape :
         {TTableShape::tsUniform, TTableShape::tsBreakpoints, TTableShape::tsIndexed}) {
        SCOPED_TRACE(std::string(ShapeName(shape)));
        TProject project = ReadmeProject(shape);
        // Min lies above Max while the step stays the positive 5 of the project. The flow has to
        // work out the falling direction itself, which shows in its negative step below.
        project.Sweep.Min = N("125");
        project.Sweep.Max = N("-40");
        project.Sweep.MaxError = N("0.3");
        TQuenloxFlow flow(QUENLOX_TEMPLATE_DIR);
        flow.ApplyProject(project, ThroughTheSweep());
        EXPECT_LT(flow.Configuration.TemperatureSteps, 0);
        // A report without an error counts as 1, which is above the target of 0.3, so it fails
        // instead of passing unnoticed.
        EXPECT_LE(flow.AccuracyReportJob()().MaxError.value_or(1), 0.3L);
        // The project still says what the user gave.
        EXPECT_EQ(flow.CurrentProject(), project);
    }
}

}  // namespace
}  // namespace quenlox
