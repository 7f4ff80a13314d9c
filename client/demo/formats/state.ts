import type { FormatVersion } from "../../core/service/catalogue/records";
import type { Readiness, SlotDefault } from "../../core/service/catalogue/teacherFormats";
import type { DemoWorld } from "../world/world";

export interface FormatReview {
  compiledHash: string;
  reviewedAt: string;
  reviewerMembershipId: string;
}

export interface DemoFormat {
  version: FormatVersion;
  reviews: FormatReview[];
  // Who copied or changed this version: under a second-reviewer policy they may not approve it.
  editors: string[];
}

export interface FormatsArea {
  formats: DemoFormat[];
  defaults: SlotDefault[];
  // Readiness checks by snapshot id; a paper names the one it was built against.
  readiness: Map<string, Readiness>;
}

export function formatOf(area: FormatsArea, id: string): DemoFormat | undefined {
  return area.formats.find((f) => f.version.id === id);
}

/** The school's formats; the world seeds them on first use. */
export function formatsOf(world: DemoWorld): FormatsArea {
  return world.area("formats", () => ({ formats: [], defaults: [], readiness: new Map() }));
}
