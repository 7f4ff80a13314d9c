import { seedAssignments } from "../assignments/seed";
import { seedBank } from "../bank/seed";
import { seedFormats } from "../formats/seed";
import { seedGrading } from "../grading/seed";
import { seedImports } from "../imports/seed";
import { seedJournals } from "../journals/seed";
import { seedPapers } from "../papers/seed";
import { seedInvitations } from "../people/seed";
import { seedPracticals } from "../practicals/seed";
import { seedPracticeArea } from "../practice/seed";
import { seedRehearsals } from "../rehearsal/seed";
import { seedResults } from "../results/seed";
import { seedSchool } from "../school/seed";
import { seedVideoArea } from "../videos/seed";
import type { AreaSeeds } from "./world";

// Every area's seed, by the area's name. The world runs an area's seed once the area's state
// exists, the first time anything uses the area.
export const AREA_SEEDS: AreaSeeds = {
  assignments: seedAssignments,
  bank: seedBank,
  formats: seedFormats,
  grading: seedGrading,
  imports: seedImports,
  journals: seedJournals,
  papers: seedPapers,
  people: seedInvitations,
  practice: seedPracticeArea,
  practicals: seedPracticals,
  rehearsal: seedRehearsals,
  results: seedResults,
  school: seedSchool,
  videos: seedVideoArea,
};
