import type { ScreenTable } from "../../core/frame/RouteScreen";
import { ClassJournalsScreen } from "./ClassJournalsScreen";
import { JournalReviewScreen } from "./JournalReviewScreen";

/** Practical journals of a class and the review of one student's journal. */
export const journalRouteScreens: ScreenTable = {
  classJournals: ClassJournalsScreen,
  studentJournal: JournalReviewScreen,
};
