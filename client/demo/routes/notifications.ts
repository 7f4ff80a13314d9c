import type { Announcement } from "../../core/service/catalogue/records";
import { teaches } from "../classes/state";
import { isRecord, json, noContent, refusal, type DemoReply } from "../http";
import { isIsoTime } from "../dates";
import type { DemoMembership } from "../world/types";
import type { DemoWorld } from "../world/world";
import { memberOf, type DemoOperations, type RouteContext } from "./route";

const MAX_TEXT = 1000;
const MAX_DAYS = 30;
const DAY_MS = 86400000;

function canRead(member: DemoMembership, classroomId: string, world: DemoWorld): boolean {
  if (member.role === "school_admin") return true;
  if (member.role === "student") return member.classroomIds.includes(classroomId);
  return teaches(world, member, classroomId);
}

// Only the class's own teachers and the school's administrators post to a class.
function canPost(member: DemoMembership, classroomId: string, world: DemoWorld): boolean {
  return member.role !== "student" && canRead(member, classroomId, world);
}

function readText(value: unknown): { en: string; mr: string | null } | string[] {
  if (!isRecord(value)) return ["text"];
  const en = typeof value.en === "string" ? value.en.trim() : "";
  if (en === "" || en.length > MAX_TEXT) return ["text.en"];
  if (value.mr === null || value.mr === undefined) return { en, mr: null };
  if (typeof value.mr !== "string" || value.mr.length > MAX_TEXT) return ["text.mr"];
  const mr = value.mr.trim();
  return { en, mr: mr === "" ? null : mr };
}

function post(ctx: RouteContext): DemoReply {
  const { world, params, body } = ctx;
  const member = memberOf(ctx);
  const room = world.data.classrooms.find((c) => c.id === params.classroomId);
  if (!room) return refusal(404, "NOT_FOUND");
  if (!canPost(member, room.id, world)) return refusal(403, "PERMISSION_DENIED");
  if (!isRecord(body)) return refusal(400, "VALIDATION_FAILED", ["text", "expiresAt"]);
  const text = readText(body.text);
  if (Array.isArray(text)) return refusal(400, "VALIDATION_FAILED", text);
  const now = world.now();
  const expires = isIsoTime(body.expiresAt) ? Date.parse(body.expiresAt) : NaN;
  // A little slack beyond 30 days: the client adds whole days to its own clock.
  if (!(expires > now) || expires > now + (MAX_DAYS + 1) * DAY_MS) {
    return refusal(400, "VALIDATION_FAILED", ["expiresAt"]);
  }
  const announcement: Announcement = {
    id: world.newId("ann"),
    classroomId: room.id,
    text,
    createdAt: world.iso(now),
    expiresAt: world.iso(expires),
  };
  world.data.announcements.unshift(announcement);
  // Every student of the class hears of it through their notification list.
  for (const m of world.data.memberships) {
    if (m.role !== "student" || m.status !== "active" || !m.classroomIds.includes(room.id))
      continue;
    world.data.notifications.unshift({
      id: world.newId("ntf"),
      appUserId: m.appUserId,
      schoolId: m.schoolId,
      kind: "announcement_posted",
      params: { classroom: room.name, textEn: text.en, textMr: text.mr },
      createdAt: announcement.createdAt,
      readAt: null,
    });
  }
  return json(201, structuredClone(announcement));
}

export const notificationOperations: DemoOperations = {
  "notifications.list": ({ world, caller }) => {
    const mine = world.data.notifications
      .filter((n) => n.appUserId === caller.account.appUserId)
      .map(({ appUserId: _owner, ...n }) => structuredClone(n));
    return json(200, { notifications: mine });
  },
  "notifications.markRead": ({ world, caller, params }) => {
    const n = world.data.notifications.find(
      (x) => x.id === params.notificationId && x.appUserId === caller.account.appUserId,
    );
    if (!n) return refusal(404, "NOT_FOUND");
    n.readAt ??= world.iso();
    return noContent();
  },
  "notifications.announcements": (ctx) => {
    const { world, params } = ctx;
    if (!world.data.classrooms.some((c) => c.id === params.classroomId))
      return refusal(404, "NOT_FOUND");
    if (!canRead(memberOf(ctx), params.classroomId!, world))
      return refusal(403, "PERMISSION_DENIED");
    const list = world.data.announcements.filter((a) => a.classroomId === params.classroomId);
    return json(200, { announcements: structuredClone(list) });
  },
  "teacher.postAnnouncement": post,
  "schoolAdmin.postAnnouncement": post,
};
