import type {
  ClassLevel,
  FormatSection,
  FormatVersion,
  QuestionType,
} from "../../core/service/catalogue/records";
import { itemsFromMatrix } from "./compile";

// The Board's chapter keys, as the school's curricula name them.
const XI = {
  basics: "xi-c1-basics-of-it",
  dbms: "xi-c2-introduction-to-dbms",
  web: "xi-c3-impressive-web-designing",
  law: "xi-c4-cyber-law",
};
const XII = {
  web: "xii-c1-advanced-web-designing",
  seo: "xii-c2-introduction-to-seo",
  js: "xii-c3-advanced-javascript",
  emerging: "xii-c4-emerging-technologies",
  php: "xii-c5-server-side-scripting-php",
  commerce: "xii-c6-e-commerce-and-e-governance",
};

function section(
  id: string,
  code: string,
  responseType: QuestionType,
  marksPerItem: number,
  countedItems: number,
  chapterOffered: Record<string, number>,
): FormatSection {
  const s: FormatSection = {
    id,
    code,
    responseType,
    marksPerItem,
    offeredItems: 0,
    countedItems,
    pairs: responseType === "matching_set" ? 4 : null,
    language: null,
    chapterOffered,
  };
  s.offeredItems = itemsFromMatrix(s);
  return s;
}

// The Board's unit-test pattern for XI: fill in the blanks, true or false, single and
// two-answer choices, one matching question and any two of three short answers: 25 marks.
export function boardXiSections(): FormatSection[] {
  return [
    section("s1", "A", "fill_blank", 1, 3, { [XI.basics]: 1, [XI.dbms]: 1, [XI.law]: 1 }),
    section("s2", "B", "true_false", 1, 4, {
      [XI.basics]: 1,
      [XI.dbms]: 1,
      [XI.web]: 1,
      [XI.law]: 1,
    }),
    section("s3", "C", "single_choice", 1, 4, {
      [XI.basics]: 1,
      [XI.dbms]: 1,
      [XI.web]: 1,
      [XI.law]: 1,
    }),
    section("s4", "D", "multi_select", 2, 2, { [XI.dbms]: 2, [XI.web]: 2 }),
    section("s5", "E", "matching_set", 4, 1, { [XI.web]: 4 }),
    section("s6", "F", "short_answer", 3, 2, { [XI.basics]: 3, [XI.dbms]: 3, [XI.law]: 3 }),
  ];
}

// XII asks for programs: any two of three, all three from Advanced JavaScript.
export function boardXiiSections(): FormatSection[] {
  return [
    section("s1", "A", "fill_blank", 1, 4, {
      [XII.web]: 1,
      [XII.seo]: 1,
      [XII.js]: 1,
      [XII.php]: 1,
    }),
    section("s2", "B", "single_choice", 1, 5, {
      [XII.web]: 1,
      [XII.seo]: 1,
      [XII.js]: 1,
      [XII.php]: 1,
      [XII.commerce]: 1,
    }),
    section("s3", "C", "multi_select", 3, 2, { [XII.seo]: 3, [XII.emerging]: 3 }),
    section("s4", "D", "matching_set", 4, 1, { [XII.php]: 4 }),
    section("s5", "E", "programming", 3, 2, { [XII.js]: 9 }),
  ];
}

export const CHAPTERS: Record<ClassLevel, string[]> = {
  11: Object.values(XI),
  12: Object.values(XII),
};

export { XI as XI_CHAPTERS, XII as XII_CHAPTERS };

export interface FormatSeed {
  id: string;
  classLevel: ClassLevel;
  label: string;
  title: { en: string; mr: string };
  sections: FormatSection[];
  board: boolean;
  parentVersionId: string | null;
}

/** A version record as the service keeps it, not yet compiled. */
export function versionOf(
  seed: FormatSeed,
  chapterTitles: Record<string, string>,
  revision = 1,
): FormatVersion {
  const level = seed.classLevel === 11 ? "xi" : "xii";
  const presetKey = `msbshse.it.${level}.unit_test`;
  return {
    id: seed.id,
    presetKey: seed.board ? presetKey : `school.${seed.id}`,
    originPresetKey: presetKey,
    originRevision: seed.board ? null : 1,
    parentVersionId: seed.parentVersionId,
    label: seed.label,
    title: seed.title,
    chapterTitles,
    labelKind: seed.board ? "board_reference" : "school_custom",
    studentLabel: "Unit test",
    slot: "unit_test",
    evidence: seed.board
      ? { source: "MSBSHSE question paper pattern for Information Technology", year: 2024 }
      : null,
    overrides: null,
    state: "draft",
    compiledHash: null,
    compiledRevision: null,
    plan: null,
    publishedAt: null,
    revision,
    definition: {
      classLevel: seed.classLevel,
      subjectCode: "IT",
      component: "theory",
      purpose: "unit_test",
      chapters: CHAPTERS[seed.classLevel],
      durationMinutes: 60,
      sections: seed.sections,
    },
  };
}
