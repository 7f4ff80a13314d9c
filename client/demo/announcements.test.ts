import { createApi, type Api } from "../core/service";
import { messagesFor } from "../core/i18n/messages";
import { notificationTitle, unreadCount } from "../core/notifications/titles";
import { createDemoWorkspace, DEMO_SCHOOL_ID, type DemoWorkspace, type Persona } from "./index";

function setUp(): { ws: DemoWorkspace; api: Api; as(persona: Persona): Promise<void> } {
  const ws = createDemoWorkspace({ inspector: false });
  const api = createApi(
    ws.serviceConfig({
      app: { platform: "linux", version: "1.0.0" },
      onUpdateRequired: () => undefined,
      onUnauthenticated: () => undefined,
    }),
  );
  return { ws, api, as: (persona) => ws.choosePersona(persona) };
}

const inDays = (days: number) => new Date(Date.now() + days * 86400000).toISOString();

async function inbox(api: Api) {
  const list = await api.notifications.list();
  if (!list.ok) throw new Error(`list failed: ${list.error.code}`);
  return list.value.notifications;
}

describe("announcements and notifications in the demo school", () => {
  it("brings a teacher's English and Marathi announcement to a student of the class", async () => {
    const { api, as } = setUp();
    await as("teacher");
    const posted = await api.teacher.postAnnouncement(DEMO_SCHOOL_ID, "cls_11a", {
      text: { en: "Bring your journals.", mr: "तुमच्या वह्या आणा." },
      expiresAt: inDays(3),
    });
    expect(posted.ok).toBe(true);

    await as("student");
    const [latest] = await inbox(api);
    expect(latest).toMatchObject({ kind: "announcement_posted", readAt: null });
    expect(notificationTitle(latest!, "mr", messagesFor("mr").text).text).toBe(
      "XI-A: तुमच्या वह्या आणा.",
    );
    const list = await api.notifications.announcements(DEMO_SCHOOL_ID, "cls_11a");
    expect(list.ok && list.value[0]?.text).toEqual({
      en: "Bring your journals.",
      mr: "तुमच्या वह्या आणा.",
    });
  });

  it.each<[string, Persona, (api: Api) => ReturnType<Api["teacher"]["postAnnouncement"]>]>([
    [
      "a student posting through the teacher's operation",
      "student",
      (api) =>
        api.teacher.postAnnouncement(DEMO_SCHOOL_ID, "cls_11a", {
          text: { en: "Hi", mr: null },
          expiresAt: inDays(1),
        }),
    ],
    [
      "a student posting through the admin's operation",
      "student",
      (api) =>
        api.schoolAdmin.postAnnouncement(DEMO_SCHOOL_ID, "cls_11a", {
          text: { en: "Hi", mr: null },
          expiresAt: inDays(1),
        }),
    ],
    [
      "a teacher posting to a class she does not teach",
      "teacher",
      (api) =>
        api.teacher.postAnnouncement(DEMO_SCHOOL_ID, "cls_12a", {
          text: { en: "Hi", mr: null },
          expiresAt: inDays(1),
        }),
    ],
  ])("refuses %s with PERMISSION_DENIED and posts nothing", async (_label, persona, post) => {
    const { ws, api, as } = setUp();
    const before = ws.world.data.announcements.length;
    await as(persona);
    expect(await post(api)).toMatchObject({
      ok: false,
      error: { status: 403, code: "PERMISSION_DENIED" },
    });
    expect(ws.world.data.announcements).toHaveLength(before);
  });

  it("lets a member mark only their own notifications read", async () => {
    const { ws, api, as } = setUp();
    await as("teacher");
    const teachers = await inbox(api);
    const theirs = teachers.find((entry) => entry.readAt === null);
    expect(theirs).toBeDefined();

    await as("student");
    const refused = await api.notifications.markRead(theirs!.id);
    // Another account's notification is answered as unknown, so its id gives nothing away.
    expect(refused).toMatchObject({ ok: false, error: { status: 404, code: "NOT_FOUND" } });
    expect(ws.world.data.notifications.find((entry) => entry.id === theirs!.id)?.readAt).toBeNull();

    const own = await inbox(api);
    const before = unreadCount(own, DEMO_SCHOOL_ID);
    const target = own.find((entry) => entry.readAt === null)!;
    expect(await api.notifications.markRead(target.id)).toEqual({ ok: true, value: undefined });
    expect(unreadCount(await inbox(api), DEMO_SCHOOL_ID)).toBe(before - 1);
  });
});
