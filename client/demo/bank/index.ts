export { bankOf } from "./read";
export type { BankQuestionVersion, BankReader, Chapter, PublishedFilter } from "./read";
export { chapterTitles, CURRICULUM_IDS } from "./curricula";
export { SEEDED } from "./seed";
export type { Curriculum } from "./types";
