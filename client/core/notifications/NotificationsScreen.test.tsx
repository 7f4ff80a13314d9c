import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { I18nProvider } from "../i18n/I18nProvider";
import type { Locale } from "../i18n/locale";
import { fail, ok } from "../result";
import type { Notification } from "../service";
import { deferred } from "../ui/testing/deferred";
import { NotificationsScreen } from "./NotificationsScreen";
import type { NotificationsScreenProps } from "./NotificationsScreen";
import { notificationTitle } from "./titles";
import { messagesFor } from "../i18n/messages";

function entry(id: string, overrides: Partial<Notification> = {}): Notification {
  return {
    id,
    schoolId: "s1",
    kind: "assignment_published",
    params: { title: "Unit test 2" },
    createdAt: "2026-10-29T06:30:00Z",
    readAt: null,
    ...overrides,
  };
}

const ANNOUNCEMENT = entry("n-ann", {
  kind: "announcement_posted",
  params: { classroom: "XI-A", textEn: "Bring journals", textMr: "वही आणा" },
});

describe("notification titles", () => {
  it.each<[string, Locale, Partial<Notification>, string, string | null]>([
    ["Marathi text in Marathi", "mr", ANNOUNCEMENT, "XI-A: वही आणा", "mr"],
    ["English text in English", "en", ANNOUNCEMENT, "XI-A: Bring journals", "en"],
    [
      "English when the Marathi text is blank",
      "mr",
      {
        kind: "announcement_posted",
        params: { classroom: "XI-A", textEn: "Bring journals", textMr: "  " },
      },
      "XI-A: Bring journals",
      "en",
    ],
    ["empty parts when absent", "en", { kind: "announcement_posted", params: {} }, ": ", "en"],
    [
      "a class test by its title",
      "en",
      { kind: "assignment_published", params: { title: "Unit 2" } },
      "New class test: Unit 2",
      null,
    ],
    [
      "a released result",
      "en",
      { kind: "result_released", params: {} },
      "A result was released",
      null,
    ],
    [
      "an unknown kind by its key",
      "en",
      { kind: "badge_earned", params: {} },
      "desktop.notifications.kind.badge_earned",
      null,
    ],
  ])("%s", (_label, locale, fields, text, lang) => {
    const { text: lookup } = messagesFor(locale);
    expect(notificationTitle(entry("n", fields), locale, lookup)).toEqual({ text, lang });
  });
});

function renderScreen(
  list: Notification[],
  role: "student" | "teacher" = "student",
  markRead: NotificationsScreenProps["api"]["notifications"]["markRead"] = async () =>
    ok(undefined),
) {
  const deps = {
    list: vi.fn(async () => ok({ notifications: list })),
    markRead: vi.fn(markRead),
  };
  const navigate = vi.fn();
  render(
    <I18nProvider initialLocale="en">
      <NotificationsScreen
        api={{ notifications: deps }}
        member={{ role, schoolId: "s1" }}
        navigate={navigate}
      />
    </I18nProvider>,
  );
  return { deps, navigate };
}

describe("the notifications screen", () => {
  it("lists only the member's school, with texts from other users as plain text", async () => {
    renderScreen([
      entry("n1", {
        kind: "announcement_posted",
        params: { classroom: "XI-A", textEn: '<img src="x" onerror="alert(1)">Read me' },
      }),
      entry("n2", { schoolId: "s2" }),
    ]);
    const item = await screen.findByTestId("notification-n1");
    expect(item).toHaveTextContent('XI-A: <img src="x" onerror="alert(1)">Read me');
    expect(item.querySelector("img")).toBeNull();
    expect(screen.queryByTestId("notification-n2")).not.toBeInTheDocument();
  });

  it("says so when the school has none", async () => {
    renderScreen([entry("n2", { schoolId: "s2" })]);
    expect(await screen.findByText("No notifications yet.")).toBeInTheDocument();
  });

  it.each<[string, "student" | "teacher", string, string]>([
    ["a student's released result", "student", "result_released", "results"],
    ["a teacher's released result", "teacher", "result_released", "home"],
    ["a student's class test", "student", "assignment_published", "home"],
  ])("marks %s read and opens its screen", async (_label, role, kind, target) => {
    const { deps, navigate } = renderScreen([entry("n1", { kind })], role);
    const mark = await screen.findByTestId("notification-n1-mark");
    await act(async () => fireEvent.click(mark));
    expect(deps.markRead).toHaveBeenCalledWith("n1");
    expect(navigate).toHaveBeenCalledWith({ name: target });
    expect(screen.getByTestId("notification-n1")).toHaveAttribute("data-read", "true");
    expect(screen.getByTestId("notification-n1-open")).toHaveTextContent("Open");
  });

  it("opens an already-read notification without calling the service", async () => {
    const { deps, navigate } = renderScreen([entry("n1", { readAt: "2026-10-29T07:00:00Z" })]);
    fireEvent.click(await screen.findByTestId("notification-n1-open"));
    expect(deps.markRead).not.toHaveBeenCalled();
    expect(navigate).toHaveBeenCalledWith({ name: "home" });
  });

  it("keeps a failed mark unread and repeats it with its navigation on Try again", async () => {
    let refuse = true;
    const { deps, navigate } = renderScreen([entry("n1")], "student", async () =>
      refuse ? fail(null, null) : ok(undefined),
    );
    const mark = await screen.findByTestId("notification-n1-mark");
    await act(async () => fireEvent.click(mark));
    expect(screen.getByTestId("notifications-error")).toHaveTextContent("You are offline");
    expect(screen.getByTestId("notification-n1")).toHaveAttribute("data-read", "false");
    expect(navigate).not.toHaveBeenCalled();

    refuse = false;
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Try again" })));
    expect(deps.markRead).toHaveBeenCalledTimes(2);
    expect(navigate).toHaveBeenCalledWith({ name: "home" });
    expect(screen.queryByTestId("notifications-error")).not.toBeInTheDocument();
  });

  it("ignores a second press while a mark is running", async () => {
    const pending = deferred<ReturnType<typeof ok<undefined>>>();
    const { deps, navigate } = renderScreen(
      [entry("n1"), entry("n2")],
      "student",
      () => pending.promise,
    );
    fireEvent.click(await screen.findByTestId("notification-n1-mark"));
    fireEvent.click(screen.getByTestId("notification-n2-mark"));
    await act(async () => pending.resolve(ok(undefined)));
    await waitFor(() => expect(navigate).toHaveBeenCalledTimes(1));
    expect(deps.markRead).toHaveBeenCalledTimes(1);
    expect(deps.markRead).toHaveBeenCalledWith("n1");
  });
});
