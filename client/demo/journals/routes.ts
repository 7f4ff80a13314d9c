import type { DemoOperations } from "../routes/route";
import { exportJournal, myJournals, submitEntry } from "./operations";

export const journalOperations: DemoOperations = {
  "student.journals": myJournals,
  "student.submitJournalEntry": submitEntry,
  "student.journalCsv": exportJournal,
};
