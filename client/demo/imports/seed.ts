import type { ImportRecord, ImportRow } from "../../core/service/catalogue/records";
import type { DemoBank } from "../bank/operations";
import { bankArea } from "../bank/state";
import { CURRICULUM_IDS } from "../bank/curricula";
import {
  MEERA,
  SEED_FILE_IMPORT,
  SEED_STARTER_COPIED,
  SEED_STARTER_IMPORT,
  SEEDED,
} from "../bank/seed";
import { valueOf } from "../http";
import type { DemoWorld } from "../world/world";
import type { DemoImports } from "./operations";
import { importOf, recordOf } from "./record";
import { importsArea } from "./state";

const DAY = 24 * 3600000;

// A unit-test sheet a teacher keeps for XI chapter 1, saved from a spreadsheet as CSV. It holds
// new questions, one already in the bank, one close to a bank question, one without rights and
// one from a chapter the syllabus does not have.
export const unitTestCsv = [
  "Sr No,Chapter,Question Type,Marks,Question,Option A,Option B,Option C,Option D,Answer,Explanation,Rights",
  'U1-01,xi-c1-basics-of-it,mcq,1,Which memory does the CPU read its instructions from directly?,Hard disk,RAM,DVD,Pen drive,b,"Programs are loaded into main memory (RAM), where the CPU fetches instructions.",school',
  "U1-02,Basics of Information Technology,true or false,1,An IP address identifies a device on a network.,,,,,true,Every device on a network has its own IP address.,school",
  "U1-03,xi-c1-basics-of-it,mcq,1,Which of the following is an open source operating system?,Windows 10,Ubuntu,macOS,iOS,b,Ubuntu is free and open source.,school",
  "U1-04,xi-c1-basics-of-it,mcq,1,1 KB is equal to:,1000 bytes,1024 bits,1024 bytes,1000 bits,c,1 KB = 1024 bytes.,school",
  "U1-05,xi-c1-basics-of-it,fill in the blank,1,The full form of FTP is ____.,,,,,File Transfer Protocol,FTP moves files between computers.,",
  "U1-06,xi-c9-robotics,true or false,1,A robot arm is an output device.,,,,,true,,school",
  'U1-07,xi-c1-basics-of-it,fill in the blank,1,"The binary number 1111 is ____ in decimal.",,,,,15|fifteen,8 + 4 + 2 + 1 = 15.,school',
].join("\r\n");

// XII questions a colleague shared, with their own column names.
export const sharedXiiCsv = [
  "ID,Chapter Key,Type,Question Text,A,B,C,D,Correct Answer,Solution",
  "S-1,xii-c3-advanced-javascript,single choice,Which method writes text into the page?,document.write(),window.close(),Math.max(),String.length,a,document.write() writes into the document.",
  "S-2,xii-c5-server-side-scripting-php,true or false,PHP variables must be declared with a type.,,,,,false,PHP decides the type from the value.",
  "S-3,xii-c2-introduction-to-seo,fill in the blank,A search engine's program that visits pages is called a ____.,,,,,crawler|spider|bot,Crawlers follow links to find pages.",
].join("\n");

// An export whose last question lost its closing quote.
export const brokenCsv = [
  "Sr No,Chapter,Question Type,Question,Answer",
  'E1,xi-c1-basics-of-it,fill in the blank,"The long form of URL is ____.,Uniform Resource Locator',
].join("\n");

const encode = (text: string) => new TextEncoder().encode(text);

function record(
  bank: DemoBank,
  base: Partial<ImportRecord> & Pick<ImportRecord, "id" | "state" | "source" | "createdAt">,
): ImportRecord {
  const curriculumId = base.curriculumId ?? CURRICULUM_IDS[11];
  return recordOf({
    curriculumId,
    classLevel: bank.curriculum(curriculumId)!.version.classLevel,
    revision: 5,
    ...base,
  });
}

function doneRow(
  importId: string,
  n: number,
  fields: Partial<ImportRow> & Pick<ImportRow, "id" | "ref" | "status" | "outcome">,
): ImportRow {
  return {
    ordinal: n,
    externalId: null,
    issues: [],
    matches: [],
    sameAsRef: null,
    allowed: ["create", "skip"],
    resolution: "create",
    content: null,
    starterVersionId: null,
    questionId: null,
    versionId: null,
    ...fields,
  };
}

/** Imports in every state, made by running the pipeline on real bytes where it can. */
export function seedImports(world: DemoWorld): void {
  const area = importsArea(world);
  area.ready = fill(area.service, bankArea(world).bank, world.now(), area.pinClock).finally(() =>
    area.pinClock(null),
  );
}

async function fill(
  service: DemoImports,
  bank: DemoBank,
  seedTime: number,
  setClock: (ms: number) => void,
): Promise<void> {
  const ago = (days: number, hours = 0) => seedTime - days * DAY - hours * 3600000;
  const iso = (ms: number) => new Date(ms).toISOString();
  const xi = bank.curriculum(CURRICULUM_IDS[11])!;
  const xii = bank.curriculum(CURRICULUM_IDS[12])!;
  const put = (r: ImportRecord, rows: ImportRow[] = []) =>
    service.imports.set(r.id, { ...importOf(r, MEERA), rows });

  // Done earlier in the term: the drafts they brought are in the bank's seed.
  const formula = bank.latest(bank.questions.get(SEEDED.formulaStem)!);
  put(
    record(bank, {
      id: SEED_FILE_IMPORT,
      source: "file",
      state: "committed",
      fileKind: "csv",
      byteSize: 412,
      createdAt: iso(ago(12, 1)),
      committedAt: iso(ago(12)),
      sheets: [{ sheet: "questions", headers: ["Chapter", "Type", "Question", "Answer"] }],
      mapping: {
        sheets: {
          questions: { chapterKey: "Chapter", type: "Type", stem: "Question", answer: "Answer" },
        },
      },
      mappingRevision: 1,
      dryRunHash: "dr-seeded000000001",
      defaultRightsBasis: "school_original",
      totals: {
        received: 2,
        newQuestions: 1,
        newVersions: 0,
        skipped: 1,
        duplicates: 0,
        quarantined: 0,
        rejected: 0,
        pending: 0,
        cells: 8,
      },
    }),
    [
      doneRow(SEED_FILE_IMPORT, 1, {
        id: "row_seed_1",
        ref: "questions!2",
        status: "duplicate_exact",
        allowed: ["skip"],
        resolution: "skip",
        matches: ["q11_003"],
        outcome: "skipped",
        content: {
          chapterKey: "xi-c1-basics-of-it",
          stem: "Which of the following is an open source operating system?",
          marks: 1,
          body: { type: "single_choice" },
        },
      }),
      doneRow(SEED_FILE_IMPORT, 2, {
        id: "row_seed_2",
        ref: "questions!3",
        status: "new",
        outcome: "created",
        questionId: formula.questionId,
        versionId: formula.id,
        content: {
          chapterKey: formula.content.chapterKey,
          stem: formula.content.stem,
          marks: 1,
          body: { type: "true_false" },
        },
      }),
    ],
  );
  const copied = bank.latest(bank.questions.get(SEEDED.starterCopy)!);
  put(
    record(bank, {
      id: SEED_STARTER_IMPORT,
      source: "starter_library",
      state: "committed",
      createdAt: iso(ago(15)),
      committedAt: iso(ago(15)),
      defaultRightsBasis: "licensed",
      dryRunHash: "dr-seeded000000002",
    }),
    [
      doneRow(SEED_STARTER_IMPORT, 1, {
        id: "row_seed_starter_1",
        ref: "starter!veridex-starter-it-xi-001",
        status: "new",
        outcome: "created",
        starterVersionId: SEED_STARTER_COPIED,
        questionId: copied.questionId,
        versionId: copied.id,
        content: {
          chapterKey: copied.content.chapterKey,
          stem: copied.content.stem,
          marks: 1,
          body: { type: "single_choice" },
        },
      }),
    ],
  );
  // Undone the week after: its two drafts were removed.
  put(
    record(bank, {
      id: "imp_seed_undone",
      source: "file",
      state: "rolled_back",
      fileKind: "xlsx",
      byteSize: 9184,
      curriculumId: CURRICULUM_IDS[12],
      createdAt: iso(ago(25)),
      committedAt: iso(ago(25)),
      rolledBackAt: iso(ago(20)),
    }),
  );

  // Through the pipeline, on the files themselves.
  const upload = async (days: number, curriculumId: string, kind: "csv", text: string) => {
    setClock(ago(days));
    const bytes = encode(text);
    const imp = valueOf(
      service.createFileImport(MEERA, bank.curriculum(curriculumId)!, kind, bytes.length, null),
    );
    // Seeds keep their files on the import instead of sending them through storage.
    imp.bytes = bytes.slice();
    setClock(ago(days) + 60000);
    return valueOf(await service.confirmUpload(imp.record.id));
  };

  setClock(ago(0, 3));
  valueOf(service.createFileImport(MEERA, xi, "xlsx", 18432, "school_original"));

  await upload(6, xi.version.id, "csv", brokenCsv);

  const dry = await upload(2, xi.version.id, "csv", unitTestCsv);
  valueOf(service.setMapping(dry.record.id, dry.record.mapping, dry.record.revision));
  valueOf(service.dryRun(dry.record.id, dry.record.revision));

  const mapped = await upload(1, xii.version.id, "csv", sharedXiiCsv);
  valueOf(service.setMapping(mapped.record.id, mapped.record.mapping, mapped.record.revision));

  await upload(0, xii.version.id, "csv", sharedXiiCsv.split("\n").slice(0, 3).join("\n"));

  const dropped = await upload(9, xii.version.id, "csv", sharedXiiCsv);
  setClock(ago(9) + 3600000);
  valueOf(service.cancel(dropped.record.id, dropped.record.revision));
}
