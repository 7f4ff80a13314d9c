import type { SchoolProfile } from "../../core/service/catalogue/profile";
import {
  checkLogoFile,
  draftOf,
  invalidFields,
  mergeLogoChange,
  normalise,
  type ProfileDraft,
} from "./profileForm";

const PROFILE: SchoolProfile = {
  schoolId: "sch_demo",
  displayName: "Sahyadri Junior College, Pune",
  shortName: "Sahyadri JC",
  addressLine: "Karve Road, Kothrud",
  district: "Pune",
  boardAffiliation: null,
  udiseCode: "27251100123",
  contactEmail: "office@sahyadri-jc.example",
  contactPhone: "+91 20 2543 0000",
  currentAcademicYearId: "ay_2026",
  academicYear: null,
  logo: null,
  logoHidden: false,
  logoHiddenReason: null,
  revision: 2,
  updatedAt: "2026-07-01T00:00:00Z",
};

const draft = (change: Partial<ProfileDraft>): ProfileDraft => ({ ...draftOf(PROFILE), ...change });

describe("school details", () => {
  it.each([
    ["a one-letter school name", { displayName: "S" }, ["displayName"]],
    [
      "an all-blank school name, listed first",
      { udiseCode: "27 25", displayName: "   " },
      ["displayName", "udiseCode"],
    ],
    ["a 25-character short name", { shortName: "x".repeat(25) }, ["shortName"]],
    ["a 24-character Devanagari short name", { shortName: "स".repeat(24) }, []],
    ["a UDISE code with a space", { udiseCode: "2725 1100123" }, ["udiseCode"]],
    ["an e-mail without a dotted domain", { contactEmail: "office@localhost" }, ["contactEmail"]],
    ["a phone of five digits", { contactPhone: "12345" }, ["contactPhone"]],
    ["a phone of six digits", { contactPhone: "123456" }, []],
    ["a phone ending in a hyphen", { contactPhone: "020-25430-" }, ["contactPhone"]],
    ["a control character", { district: "Pu\u0007ne" }, ["district"]],
    ["blank optional fields", { shortName: " ", contactEmail: "" }, []],
  ])("judges %s", (_case, change, invalid) => {
    expect(invalidFields(draft(change))).toEqual(invalid);
  });

  it("sends trimmed values, blanks as null and the e-mail in lower case", () => {
    const values = normalise(
      draft({ shortName: "  ", contactEmail: " Office@Sahyadri-JC.Example " }),
    );
    expect([values.shortName, values.contactEmail]).toEqual([null, "office@sahyadri-jc.example"]);
  });

  it("keeps typed details over a logo change and takes the rest from the answer", () => {
    const typed = draft({ district: "Pune City" });
    const answer: SchoolProfile = {
      ...PROFILE,
      addressLine: "Karve Road",
      logo: { url: "blob:x", expiresAt: "", contentType: "image/png", width: 64, height: 64 },
      revision: 3,
    };
    const merged = mergeLogoChange(typed, PROFILE, answer);
    expect([merged.district, merged.addressLine]).toEqual(["Pune City", "Karve Road"]);
  });

  it.each([
    ["a GIF of any size", "image/gif", 10, "UNSUPPORTED_MEDIA_TYPE"],
    ["an empty PNG", "image/png", 0, "VALIDATION_FAILED"],
    ["a 2 MiB JPEG", "image/jpeg", 2 * 1048576, "PAYLOAD_TOO_LARGE"],
    ["a 1 MiB WebP", "image/webp", 1048576, null],
  ])("checks %s before sending anything", (_case, type, size, code) => {
    const refused = checkLogoFile({ type, size });
    expect(refused === null ? null : !refused.ok && refused.error.code).toBe(code);
  });
});
