#ifndef BX_WINDOW_IDS_H
#define BX_WINDOW_IDS_H

// Every window and command id of the program in one place (the wizard's
// page keys are not window ids). Command
// events travel up the window tree to the main window, so two windows must
// never share an id; the check below fails the build if they do.
namespace bxWindowIds {

// The main window.
constexpr int Timer = 6000;
constexpr int Socket = 6002;
constexpr int ImportData = 6003;
constexpr int ManualEntry = 6004;
constexpr int RemoveDuplicates = 6005;
constexpr int SelectNic = 6006;
constexpr int NotesOfFixture = 6007;
constexpr int Export = 6008;
constexpr int PrintLabels = 6009;
constexpr int RestoreRemoved = 6011;
constexpr int MarkFixed = 6012;
constexpr int CentralSettings = 6014;
constexpr int OpenCentral = 6015;
constexpr int HistoryAcrossShows = 6016;
constexpr int DiscoverFixtures = 6017;
constexpr int PrintRigLabels = 6018;
// The user field of Manual Entry's message page.
constexpr int ManualEntryUser = 6010;
constexpr int ManualEntryFixed = 6013;

// The filtered list.
constexpr int FilterListList = 6100;
constexpr int FilterListFilter = 6101;
constexpr int FilterListRemove = 6103;
// The column menu: one id per column, from here.
constexpr int FirstColumnChoice = 6200;
constexpr int ColumnChoices = 100;

// The filter field.
constexpr int FilterText = 6110;
constexpr int FilterDropDown = 6111;
constexpr int FilterRefresh = 6112;
constexpr int FilterDebounce = 6114;

constexpr int All[] = {Timer,          Socket,         ImportData,     ManualEntry,    RemoveDuplicates,
                       SelectNic,      NotesOfFixture, Export,         PrintLabels,    RestoreRemoved, MarkFixed,
                       CentralSettings, OpenCentral, HistoryAcrossShows, DiscoverFixtures, PrintRigLabels,
                       ManualEntryUser, ManualEntryFixed, FilterListList,
                       FilterListFilter, FilterListRemove, FilterText, FilterDropDown, FilterRefresh,
                       FilterDebounce};

constexpr bool AllDistinctAndOutsideTheColumnChoices()
{
    constexpr int count = sizeof All / sizeof All[0];
    for (int i = 0; i < count; ++i) {
        if (All[i] >= FirstColumnChoice && All[i] < FirstColumnChoice + ColumnChoices)
            return false;
        for (int j = i + 1; j < count; ++j)
            if (All[i] == All[j])
                return false;
    }
    return true;
}
static_assert(AllDistinctAndOutsideTheColumnChoices(), "two windows share an id");

} // namespace bxWindowIds

#endif
