// @vitest-environment jsdom
import { act, createElement } from "react";
import { createRoot } from "react-dom/client";
import { bench, describe } from "vitest";
import { I18nProvider } from "../i18n/I18nProvider";
import { ok } from "../result";
import type { Notification } from "../service";
import { addNote } from "../settings/feedback";
import type { FeedbackNote } from "../settings/feedback";
import { NotificationsScreen } from "./NotificationsScreen";

// The notifications screen's cost in jsdom for a short and a long list (the long one's figure
// over the short one's shows whether rendering grows with the entries and nothing else), and the
// pilot-feedback save with a full list of 50 notes. jsdom is no browser: upper bounds of the
// script's share. Run from client/: npx vitest bench --run core/notifications

function notifications(count: number): Notification[] {
  return Array.from({ length: count }, (_, i) => ({
    id: `n${i}`,
    schoolId: i % 10 === 0 ? "other" : "s1",
    kind: i % 2 === 0 ? "announcement_posted" : "assignment_published",
    params: {
      classroom: "XI-A",
      textEn: `Announcement ${i}`,
      textMr: `सूचना ${i}`,
      title: `Test ${i}`,
    },
    createdAt: "2026-10-29T06:30:00Z",
    readAt: i % 3 === 0 ? "2026-10-29T07:00:00Z" : null,
  }));
}

async function mountList(list: Notification[]) {
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
  const host = document.createElement("div");
  document.body.append(host);
  const root = createRoot(host);
  const api = {
    notifications: {
      list: async () => ok({ notifications: list }),
      markRead: async () => ok(undefined),
    },
  };
  await act(async () => {
    root.render(
      createElement(
        I18nProvider,
        { initialLocale: "mr" },
        createElement(NotificationsScreen, {
          api,
          member: { role: "student", schoolId: "s1" },
          navigate: () => undefined,
        }),
      ),
    );
  });
  await act(async () => root.unmount());
  host.remove();
}

describe("notifications", () => {
  for (const count of [20, 200]) {
    const list = notifications(count);
    bench(`render ${count} notifications in Marathi`, () => mountList(list));
  }

  const full: FeedbackNote[] = Array.from({ length: 50 }, (_, i) => ({
    id: String(i),
    at: "2026-10-29T06:30:00.000Z",
    text: "x".repeat(2000),
  }));
  const discard = { getItem: () => null, setItem: () => undefined };
  let now = 0;
  bench("save a feedback note onto 50 full notes", () => {
    now += 1;
    addNote(full, "A note", now, discard);
  });
});
