import type { ClassLevel } from "../../core/service/catalogue/records";
import { bankOf } from "../bank";
import type { DemoWorld } from "../world/world";
import { compileInPlace } from "./operations";
import {
  boardXiSections,
  boardXiiSections,
  versionOf,
  XI_CHAPTERS as XI,
  XII_CHAPTERS as XII,
  type FormatSeed,
} from "./presets";
import { formatsOf, type DemoFormat } from "./state";

function chapterTitles(world: DemoWorld, level: ClassLevel): Record<string, string> {
  return Object.fromEntries(
    bankOf(world)
      .chapters(level)
      .map((c) => [c.key, c.title]),
  );
}

type SeedState = "draft" | "compiled" | "approved" | "published";

function seededFormats(world: DemoWorld): DemoFormat[] {
  const day = 86400000;
  const now = world.attempts.serverNow();
  const iso = (ms: number) => new Date(ms).toISOString();
  const copy = "(school copy)";
  const copyMr = "(शाळेची प्रत)";
  const plans: [FormatSeed, SeedState, number][] = [
    [
      {
        id: "fmt_board_11_unit",
        classLevel: 11,
        label: "MSBSHSE XI Information Technology: Unit test (25 marks)",
        title: { en: "XI Unit test (25 marks)", mr: "इयत्ता XI घटक चाचणी (25 गुण)" },
        sections: boardXiSections(),
        board: true,
        parentVersionId: null,
      },
      "published",
      60,
    ],
    [
      {
        id: "fmt_board_12_unit",
        classLevel: 12,
        label: "MSBSHSE XII Information Technology: Unit test (25 marks)",
        title: { en: "XII Unit test (25 marks)", mr: "इयत्ता XII घटक चाचणी (25 गुण)" },
        sections: boardXiiSections(),
        board: true,
        parentVersionId: null,
      },
      "published",
      60,
    ],
    [
      {
        id: "fmt_school_11_dbms",
        classLevel: 11,
        label: `XI Unit test: DBMS and web ${copy}`,
        title: {
          en: `XI Unit test: DBMS and web ${copy}`,
          mr: `इयत्ता XI घटक चाचणी: DBMS आणि वेब ${copyMr}`,
        },
        sections: boardXiSections().map((s) =>
          s.id === "s3"
            ? { ...s, chapterOffered: { [XI.dbms]: 2, [XI.web]: 2 } }
            : s.id === "s6"
              ? { ...s, chapterOffered: { [XI.dbms]: 6, [XI.web]: 3 } }
              : s,
        ),
        board: false,
        parentVersionId: "fmt_board_11_unit",
      },
      "published",
      30,
    ],
    [
      {
        id: "fmt_school_12_js",
        classLevel: 12,
        label: `XII Unit test: JavaScript and PHP ${copy}`,
        title: {
          en: `XII Unit test: JavaScript and PHP ${copy}`,
          mr: `इयत्ता XII घटक चाचणी: JavaScript आणि PHP ${copyMr}`,
        },
        sections: boardXiiSections().map((s) =>
          s.id === "s5" ? { ...s, chapterOffered: { [XII.js]: 6, [XII.php]: 3 } } : s,
        ),
        board: false,
        parentVersionId: "fmt_board_12_unit",
      },
      "published",
      20,
    ],
    [
      {
        id: "fmt_school_11_edit",
        classLevel: 11,
        label: `XI Unit test: term 2 ${copy}`,
        title: { en: `XI Unit test: term 2 ${copy}`, mr: `इयत्ता XI घटक चाचणी: सत्र 2 ${copyMr}` },
        sections: boardXiSections().map((s) =>
          s.id === "s3"
            ? { ...s, chapterOffered: { [XI.basics]: 2, [XI.web]: 1, [XI.law]: 1 } }
            : s,
        ),
        board: false,
        parentVersionId: "fmt_board_11_unit",
      },
      "draft",
      2,
    ],
    [
      {
        id: "fmt_school_11_errors",
        classLevel: 11,
        label: `XI Unit test: cyber law focus ${copy}`,
        title: {
          en: `XI Unit test: cyber law focus ${copy}`,
          mr: `इयत्ता XI घटक चाचणी: सायबर कायद्यावर भर ${copyMr}`,
        },
        sections: boardXiSections().map((s) =>
          s.id === "s6"
            ? { ...s, chapterOffered: { [XI.basics]: 3, [XI.dbms]: 2, [XI.law]: 3 } }
            : s,
        ),
        board: false,
        parentVersionId: "fmt_board_11_unit",
      },
      "compiled",
      3,
    ],
    [
      {
        id: "fmt_school_12_seo",
        classLevel: 12,
        label: `XII Unit test: SEO and e-commerce ${copy}`,
        title: {
          en: `XII Unit test: SEO and e-commerce ${copy}`,
          mr: `इयत्ता XII घटक चाचणी: SEO आणि ई-कॉमर्स ${copyMr}`,
        },
        sections: boardXiiSections().map((s) =>
          s.id === "s2"
            ? { ...s, chapterOffered: { [XII.web]: 1, [XII.seo]: 2, [XII.commerce]: 2 } }
            : s.id === "s5"
              ? { ...s, chapterOffered: { [XII.js]: 6, [XII.web]: 3 } }
              : s,
        ),
        board: false,
        parentVersionId: "fmt_board_12_unit",
      },
      "compiled",
      4,
    ],
    [
      {
        id: "fmt_school_12_prelim",
        classLevel: 12,
        label: `XII Unit test: web and PHP ${copy}`,
        title: {
          en: `XII Unit test: web and PHP ${copy}`,
          mr: `इयत्ता XII घटक चाचणी: वेब आणि PHP ${copyMr}`,
        },
        sections: boardXiiSections().map((s) =>
          s.id === "s5" ? { ...s, chapterOffered: { [XII.web]: 3, [XII.js]: 3, [XII.php]: 3 } } : s,
        ),
        board: false,
        parentVersionId: "fmt_board_12_unit",
      },
      "approved",
      5,
    ],
  ];

  return plans.map(([seed, state, daysAgo]) => {
    const version = versionOf(seed, chapterTitles(world, seed.classLevel), seed.board ? 1 : 3);
    const format: DemoFormat = {
      version,
      reviews: [],
      editors: seed.board ? [] : ["mem_tch_1"],
    };
    if (state !== "draft") compileInPlace(format);
    if (state === "approved" || state === "published") {
      format.reviews.push({
        compiledHash: version.compiledHash!,
        reviewedAt: iso(now - daysAgo * day),
        reviewerMembershipId: "mem_tch_1",
      });
    }
    if (state === "published") {
      version.state = "published";
      version.publishedAt = iso(now - daysAgo * day + 3600000);
    }
    return format;
  });
}

/** The Board's formats and the school's copies in every state, with each level's default. */
export function seedFormats(world: DemoWorld): void {
  const area = formatsOf(world);
  area.formats.push(...seededFormats(world));
  area.defaults.push(
    {
      classLevel: 11,
      purpose: "unit_test",
      slot: "unit_test",
      versionId: "fmt_board_11_unit",
      revision: 1,
    },
    {
      classLevel: 12,
      purpose: "unit_test",
      slot: "unit_test",
      versionId: "fmt_school_12_js",
      revision: 2,
    },
  );
}
