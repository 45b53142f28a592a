// Measure rows: the description beside the computed value, "-" while the
// measure cannot be computed, and the rows of a sample model's outputs.

#include "tests/gui/GuiHarness.h"

#include "panels/toolkit/Text1252.h"
#include "model/CEstat.h"
#include "model/CMesura.h"
#include "model/CModel.h"
#include "panels/monitoring/CPanelMesura.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/stattext.h>

#include <memory>

namespace {

// Rows are children of the frame and are deleted with it, so the tests do not delete them. A
// measure declared inside a test ends before TearDown destroys the rows pointing to it, so
// destroying a row must not need its measure.
class MeasureRowTest : public ::testing::Test {
protected:
    void SetUp() override { window = new wxFrame(nullptr, wxID_ANY, "measures"); }
    void TearDown() override
    {
        // Destroy queues a top-level window for later deletion, so the events are flushed before
        // the next test starts.
        window->Destroy();
        flushEvents();
    }

    CPanelMesura* makeRow(CMesura* measure)
    {
        auto* row = new CPanelMesura(window, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER,
                                     "scrolledWindow");
        // EXPECT is used because gtest's ASSERT macros do not compile in a function that returns a
        // value.
        EXPECT_TRUE(row->setMesura(measure));
        return row;
    }

    static std::string shownValue(const CPanelMesura* row) { return toStd(row->getValueLabel()->GetLabel()); }

    wxFrame* window = nullptr;
};

TEST_F(MeasureRowTest, AnalogMeasureShowsDashUntilItCanBeComputed)
{
    CMesura supply;
    supply.setType(MeasureSupply);
    supply.setDescr("Mains supply");
    supply.setUnits("V");
    // The raw value counts as the report. Without it the row would show an empty text instead of
    // "-", as the sample model test checks.
    supply.setRaw(0);
    CPanelMesura* row = makeRow(&supply);

    EXPECT_EQ(row->GetBackgroundColour(), wxColour(221, 221, 221));
    EXPECT_EQ(row->GetSize(), wxSize(300, 25));
    EXPECT_EQ(toStd(row->getDescrLabel()->GetLabel()), "Mains supply");
    EXPECT_EQ(shownValue(row), "-");

    // A state read brings the converter's reference voltage.
    supply.setVdd(3.3f);
    EXPECT_TRUE(row->showValues());
    // Raw 0 against 3.3 V gives zero, printed with six decimals, a space and the units.
    EXPECT_EQ(shownValue(row), "0.000000 V");
    EXPECT_EQ(toStd(row->getDescrLabel()->GetLabel()), "Mains supply");
}

TEST_F(MeasureRowTest, OnOffPointsReadEnabledOrDisabled)
{
    struct Case {
        int type;
        // 0xFF stands beside 1 to check that "on" is not tied to the value 1.
        std::uint8_t raw;
        const char* shown;
    } cases[] = {
        {MeasureOutput, 0, "Disabled"},
        {MeasureOutput, 1, "Enabled"},
        {MeasureRelay, 0, "Disabled"},
        {MeasureRelay, 0xFF, "Enabled"},
    };
    for (const Case& c : cases) {
        CMesura point;
        point.setType(c.type);
        point.setRaw(c.raw);
        CPanelMesura* row = makeRow(&point);
        EXPECT_EQ(shownValue(row), c.shown) << "type " << c.type << " raw " << int(c.raw);
        // A child window is deleted at once, so the row is gone before its point leaves scope.
        row->Destroy();
    }
}

TEST_F(MeasureRowTest, WithoutAMeasureNothingIsShownButNothingFailsToCommit)
{
    auto* row = new CPanelMesura(window);
    EXPECT_FALSE(row->showValues());
    // Committing succeeds with no measure, although showing reports false.
    EXPECT_TRUE(row->readValues());
    EXPECT_EQ(row->getMesura(), nullptr);
    EXPECT_EQ(row->getValueLabel(), nullptr);

    // A measure type the model does not know cannot be computed.
    CMesura unknown;
    unknown.setDescr("Spare");
    // With a raw value present, the dash can come only from the type, which is not set here.
    unknown.setRaw(0);
    row->setMesura(&unknown);
    EXPECT_TRUE(row->showValues());
    EXPECT_EQ(shownValue(row), "-");
    EXPECT_TRUE(row->readValues());
    EXPECT_EQ(row->getMesura(), &unknown);
}

TEST_F(MeasureRowTest, SampleModelOutputsEachGetARow)
{
    CModel model;
    ASSERT_TRUE(model.loadFile(std::string(KESTRIN_DATA) + "/models/KX100-2.xml"));
    CEstat& state = model.getState();
    ASSERT_EQ(state.getOutputCount(), 4);
    for (int i = 0; i < state.getOutputCount(); ++i) {
        CPanelMesura* row = makeRow(state.getOutput(i));
        // Labels count from one: index 3 reads "Output 4".
        EXPECT_EQ(toStd(row->getDescrLabel()->GetLabel()), "Output " + std::to_string(i + 1));
        // Nothing is shown before the panel reported the point.
        EXPECT_EQ(shownValue(row), "");
    }
    ASSERT_GT(state.getAnalogCount(), 0);
    EXPECT_EQ(shownValue(makeRow(state.getAnalog(0))), "");
    // Analog lines stay unknown until the panel has reported its voltages.
    state.getAnalog(0)->setRaw(0x40);
    // A second row is built on the same measure, so its first drawing already sees the raw value.
    EXPECT_EQ(shownValue(makeRow(state.getAnalog(0))), "-");
}

} // namespace
