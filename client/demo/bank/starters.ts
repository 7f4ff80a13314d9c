import type { ClassLevel, Id, IsoTime } from "../../core/service/catalogue/records";
import type { StarterEntry } from "../../core/service/catalogue/teacherLibrary";
import { fb, ms2, sa, sc, tf, type SeedQuestion } from "./content/build";

// One published question of the shared starter library, with the key a copy takes along.
export interface StarterQuestion {
  starterQuestionId: Id;
  versionId: Id;
  versionNo: number;
  referenceKey: string;
  classLevel: ClassLevel;
  question: SeedQuestion;
  publishedAt: IsoTime;
}

const seedsXI: SeedQuestion[] = [
  sc(
    "xi-c1-basics-of-it",
    "Which part of the computer is called its brain?",
    ["Monitor", "CPU", "Keyboard", "Hard disk"],
    "b",
    "The Central Processing Unit carries out the instructions of every program.",
  ),
  tf(
    "xi-c1-basics-of-it",
    "An octal number can use the digit 8.",
    false,
    "Octal has base 8, so it uses only the digits 0 to 7.",
  ),
  fb(
    "xi-c2-introduction-to-dbms",
    "The SQL command ____ adds a new row to a table.",
    ["INSERT", "INSERT INTO"],
    "INSERT INTO table_name VALUES (...) adds one row.",
  ),
  ms2(
    "xi-c3-impressive-web-designing",
    "Select two tags that make text bold or important.",
    ["<b>", "<i>", "<strong>", "<u>", "<sub>"],
    ["a", "c"],
    "<b> makes text bold; <strong> marks it as important, shown in bold.",
  ),
  sa(
    "xi-c4-cyber-law",
    "What is software piracy? Give any two of its forms.",
    "Software piracy is copying, distributing or using software without the licence to do so. Forms: installing one licensed copy on many computers, selling copied discs, downloading cracked software, counterfeiting.",
    [
      ["Meaning of software piracy", 1],
      ["Two forms", 1],
    ],
    "Any two forms with a short description.",
  ),
];

const seedsXII: SeedQuestion[] = [
  sc(
    "xii-c1-advanced-web-designing",
    "Which attribute of an <input> element shows a hint inside the empty field?",
    ["value", "placeholder", "title", "hint"],
    "b",
    "placeholder shows a short hint that disappears when the user types.",
  ),
  tf(
    "xii-c3-advanced-javascript",
    "The prompt() method returns the text the user typed.",
    true,
    "prompt() returns the typed text, or null when the user presses Cancel.",
  ),
  fb(
    "xii-c5-server-side-scripting-php",
    "The PHP function ____ counts the elements of an array.",
    ["count", "count()"],
    "count($marks) returns how many elements the array holds.",
  ),
  sc(
    "xii-c6-e-commerce-and-e-governance",
    "Which payment system transfers money instantly at any hour using a mobile number or a virtual address?",
    ["NEFT", "UPI", "Cheque", "Demand draft"],
    "b",
    "UPI payments settle instantly at any time of day.",
  ),
];

function entries(
  level: ClassLevel,
  seeds: SeedQuestion[],
  publishedAt: IsoTime,
): StarterQuestion[] {
  return seeds.map((question, i) => ({
    starterQuestionId: `stq_${level}_${i + 1}`,
    versionId: `stv_${level}_${i + 1}_1`,
    versionNo: 1,
    referenceKey: `veridex-starter-it-${level === 11 ? "xi" : "xii"}-${String(i + 1).padStart(3, "0")}`,
    classLevel: level,
    question,
    publishedAt,
  }));
}

/** The starter library shared by every school; the same for the life of the demo. */
export function createStarters(publishedAt: IsoTime): StarterQuestion[] {
  return [...entries(11, seedsXI, publishedAt), ...entries(12, seedsXII, publishedAt)];
}

export function starterEntry(s: StarterQuestion): StarterEntry {
  return {
    starterQuestionId: s.starterQuestionId,
    versionId: s.versionId,
    versionNo: s.versionNo,
    referenceKey: s.referenceKey,
    classLevel: s.classLevel,
    content: {
      chapterKey: s.question.chapterKey,
      stem: s.question.stem,
      marks: s.question.marks,
      body: { type: s.question.body.type },
    },
    publishedAt: s.publishedAt,
  };
}
