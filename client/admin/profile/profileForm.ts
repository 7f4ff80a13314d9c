import { fail, type Result } from "../../core/result";
import {
  LOGO_MAX_BYTES,
  LOGO_TYPES,
  PROFILE_FIELDS,
  PROFILE_RULES,
  type ProfileField,
  type SchoolProfile,
} from "../../core/service/catalogue/profile";
import { codePointLength } from "../../core/codePoints";
import { hasControl } from "../../core/controlCharacters";

export { PROFILE_FIELDS, PROFILE_RULES, type ProfileField };

/** The form's text, one entry a field; a field without a value is "". */
export type ProfileDraft = Record<ProfileField, string>;

export function draftOf(profile: SchoolProfile): ProfileDraft {
  return Object.fromEntries(PROFILE_FIELDS.map((f) => [f, profile[f] ?? ""])) as ProfileDraft;
}

export type ProfileValues = { displayName: string } & Record<
  Exclude<ProfileField, "displayName">,
  string | null
>;

/** The values as they are sent: trimmed, blank optional fields null, the e-mail in lower case. */
export function normalise(draft: ProfileDraft): ProfileValues {
  const values = {} as Record<ProfileField, string | null>;
  for (const field of PROFILE_FIELDS) {
    const trimmed = draft[field].trim();
    values[field] =
      field === "displayName"
        ? trimmed
        : trimmed === ""
          ? null
          : field === "contactEmail"
            ? trimmed.toLowerCase()
            : trimmed;
  }
  return values as ProfileValues;
}

/**
 * The fields that cannot be sent, in the order they are reported: a blank school name first,
 * then lengths and control characters in field order, then the fields' own formats. Lengths are
 * counted in code points.
 */
export function invalidFields(draft: ProfileDraft): ProfileField[] {
  const values = normalise(draft);
  const found: ProfileField[] = [];
  if (values.displayName === "") found.push("displayName");
  for (const field of PROFILE_FIELDS) {
    const value = values[field];
    if (value === null || value === "") continue;
    const length = codePointLength(value);
    const { min, max } = PROFILE_RULES[field];
    if (length < min || length > max || hasControl(value)) found.push(field);
  }
  for (const field of ["udiseCode", "contactEmail", "contactPhone"] as const) {
    const value = values[field];
    if (value !== null && !PROFILE_RULES[field].pattern!.test(value) && !found.includes(field))
      found.push(field);
  }
  return found;
}

/**
 * After a logo change the service answers the whole profile. The revision, the logo and its
 * hidden state come from the answer; what the admin typed and has not saved stays in the form,
 * while untouched fields follow the answer.
 */
export function mergeLogoChange(
  draft: ProfileDraft,
  before: SchoolProfile,
  answer: SchoolProfile,
): ProfileDraft {
  const loaded = draftOf(before);
  const fresh = draftOf(answer);
  return Object.fromEntries(
    PROFILE_FIELDS.map((f) => [f, draft[f] !== loaded[f] ? draft[f] : fresh[f]]),
  ) as ProfileDraft;
}

export { LOGO_MAX_BYTES, LOGO_TYPES };

/** The file checks made before anything is sent, in this order: type, emptiness, size. */
export function checkLogoFile(file: { type: string; size: number }): Result<never> | null {
  if (!LOGO_TYPES.includes(file.type)) return fail("UNSUPPORTED_MEDIA_TYPE", 415);
  if (file.size === 0) return fail("VALIDATION_FAILED", 400);
  if (file.size > LOGO_MAX_BYTES) return fail("PAYLOAD_TOO_LARGE", 413);
  return null;
}
