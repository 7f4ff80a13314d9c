import {
  LOGO_MAX_BYTES,
  LOGO_TYPES,
  PROFILE_FIELDS,
  PROFILE_RULES,
  type ProfileField,
  type SchoolProfile,
} from "../../core/service/catalogue/profile";
import { isRecord, json, refusal, type DemoReply } from "../http";
import { hasControl } from "../../core/controlCharacters";
import { codePointLength } from "../../core/codePoints";
import type { RouteContext } from "../routes/route";
import { demoStorage } from "../storage/storage";
import type { DemoMembership } from "../world/types";
import type { DemoWorld } from "../world/world";
import { imageSize } from "./imageSize";
import { schoolOf } from "./state";
import {
  expectedRevisionIn,
  expectedRevisionOf,
  missingRevision,
  revisionConflict,
} from "../revision";

const LOGO_MIN_SIDE = 32;
const LOGO_MAX_SIDE = 4096;
// How long a logo address handed out with the profile can be read.
const LOGO_ADDRESS_SECONDS = 3600;

/** The profile as readers get it: the logo at a fresh signed address, unless none is set. */
export function profileView(world: DemoWorld, origin: string): SchoolProfile {
  const profile = structuredClone(world.data.profile);
  const logo = schoolOf(world).logo;
  const current = world.data.academicYears.find((y) => y.status === "current") ?? null;
  profile.currentAcademicYearId = current?.id ?? profile.currentAcademicYearId;
  profile.academicYear = current ? { id: current.id, label: current.label } : null;
  if (logo === null) return { ...profile, logo: null };
  const address = demoStorage(world).address(origin, logo.key, LOGO_ADDRESS_SECONDS);
  return {
    ...profile,
    logo: {
      url: address.url,
      expiresAt: address.expiresAt,
      contentType: logo.contentType,
      width: logo.width,
      height: logo.height,
    },
  };
}

function fieldValue(value: unknown, name: ProfileField): { ok: boolean; value: string | null } {
  if (value === null || value === undefined) return { ok: name !== "displayName", value: null };
  if (typeof value !== "string") return { ok: false, value: null };
  const trimmed = value.trim();
  if (trimmed === "") return { ok: name !== "displayName", value: null };
  const rule = PROFILE_RULES[name];
  const length = codePointLength(trimmed);
  const ok =
    length >= rule.min &&
    length <= rule.max &&
    !hasControl(trimmed) &&
    (rule.pattern?.test(trimmed) ?? true);
  return { ok, value: name === "contactEmail" ? trimmed.toLowerCase() : trimmed };
}

function changed(world: DemoWorld, origin: string): DemoReply {
  const profile = world.data.profile;
  profile.revision += 1;
  profile.updatedAt = world.iso();
  return json(200, profileView(world, origin));
}

export function updateProfile({ world, body, origin }: RouteContext): DemoReply {
  if (!isRecord(body)) return missingRevision();
  const values: Record<string, string | null> = {};
  const bad: string[] = [];
  for (const name of PROFILE_FIELDS) {
    const field = fieldValue(body[name], name);
    if (!field.ok) bad.push(name);
    values[name] = field.value;
  }
  const yearId = body.currentAcademicYearId;
  if (!(yearId === null || world.data.academicYears.some((y) => y.id === yearId)))
    bad.push("currentAcademicYearId");
  const expected = expectedRevisionOf(body);
  if (expected === null) bad.unshift("expectedRevision");
  if (bad.length > 0) return refusal(400, "VALIDATION_FAILED", bad);
  const profile = world.data.profile;
  if (expected !== profile.revision) return revisionConflict();
  Object.assign(profile, values);
  return changed(world, origin);
}

export function grantLogoUpload(
  { world, body, origin }: RouteContext,
  caller: DemoMembership,
): DemoReply {
  if (!isRecord(body)) return refusal(400, "VALIDATION_FAILED", ["contentType", "contentLength"]);
  const type = typeof body.contentType === "string" ? body.contentType.toLowerCase() : "";
  const length = body.contentLength;
  if (!Number.isInteger(length)) return refusal(400, "VALIDATION_FAILED", ["contentLength"]);
  if (!LOGO_TYPES.includes(type)) return refusal(415, "UNSUPPORTED_MEDIA_TYPE", ["contentType"]);
  if ((length as number) < 1) return refusal(400, "VALIDATION_FAILED", ["contentLength"]);
  if ((length as number) > LOGO_MAX_BYTES)
    return refusal(413, "PAYLOAD_TOO_LARGE", ["contentLength"]);
  const grant = demoStorage(world).grant(origin, {
    folder: `profile/${caller.schoolId}`,
    contentType: type,
    contentLength: length as number,
  });
  schoolOf(world).logoGrants.add(grant.uploadKey);
  return json(201, grant);
}

export function setLogo({ world, body, origin }: RouteContext): DemoReply {
  if (!isRecord(body) || typeof body.uploadKey !== "string")
    return refusal(400, "VALIDATION_FAILED", ["uploadKey"]);
  const expected = expectedRevisionOf(body);
  if (expected === null) return missingRevision();
  const school = schoolOf(world);
  const file = school.logoGrants.has(body.uploadKey)
    ? demoStorage(world).received(body.uploadKey)
    : null;
  // A key the school never granted, or one whose bytes never arrived, names no file.
  if (file === null) return refusal(400, "VALIDATION_FAILED", ["uploadKey"]);
  if (expected !== world.data.profile.revision) return revisionConflict();
  const size = imageSize(file.bytes);
  const fits = (side: number) => side >= LOGO_MIN_SIDE && side <= LOGO_MAX_SIDE;
  if (size === null || size.kind !== file.contentType.split(";")[0]!.trim().toLowerCase())
    return refusal(422, "IMAGE_INVALID");
  if (!fits(size.width) || !fits(size.height)) return refusal(422, "IMAGE_INVALID");
  school.logoGrants.delete(body.uploadKey);
  school.logo = {
    key: file.key,
    contentType: size.kind,
    width: size.width,
    height: size.height,
  };
  world.data.profile.logoHidden = false;
  world.data.profile.logoHiddenReason = null;
  return changed(world, origin);
}

export function removeLogo({ world, query, origin }: RouteContext): DemoReply {
  const expected = expectedRevisionIn(query);
  if (expected === null) return missingRevision();
  const school = schoolOf(world);
  if (school.logo === null) return refusal(409, "SCHOOL_LOGO_NOT_SET");
  if (expected !== world.data.profile.revision) return revisionConflict();
  school.logo = null;
  world.data.profile.logoHidden = false;
  world.data.profile.logoHiddenReason = null;
  return changed(world, origin);
}

/**
 * Makes a stored image the school's logo directly, as the platform's own tools would (and tests
 * that put the file in storage themselves); false when the key holds no usable image.
 */
export function setLogoFile(world: DemoWorld, key: string): boolean {
  const file = demoStorage(world).file(key);
  const size = file ? imageSize(file.bytes) : null;
  if (!file || !size) return false;
  schoolOf(world).logo = { key, contentType: size.kind, width: size.width, height: size.height };
  world.data.profile.revision += 1;
  return true;
}

/** The platform hides a school's logo it will not show (a complaint, say) with its reason. */
export function hideLogo(world: DemoWorld, reason: string | null): void {
  world.data.profile.logoHidden = true;
  world.data.profile.logoHiddenReason = reason;
  world.data.profile.revision += 1;
}
