// The readiness overview: class levels with a curriculum and how many formats are published.

import { computedFromList } from "../../mapping";
import { op } from "../../operation";
import { isRecord } from "../../response";
import type { Id } from "../records";

// Class levels of the installed curricula; an entry without a numeric level is left out.
const curriculumLevels = computedFromList("curricula", (curricula) =>
  curricula
    .map((entry) =>
      isRecord(entry) && isRecord(entry.version) ? Number(entry.version.classLevel) : NaN,
    )
    .filter((level) => Number.isFinite(level)),
);

const publishedFormats = computedFromList(
  "formats",
  (formats) => formats.filter((entry) => isRecord(entry) && entry.state === "published").length,
);

export const workspaceReadiness = {
  curriculumLevels: op<(schoolId: Id) => number[]>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/curricula",
    args: ["schoolId"],
    value: curriculumLevels,
  }),
  publishedFormats: op<(schoolId: Id) => number>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/formats",
    args: ["schoolId"],
    value: publishedFormats,
  }),
};
