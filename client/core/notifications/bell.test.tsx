import { act, fireEvent, screen, waitFor } from "@testing-library/react";
import { AppFrame } from "../frame/AppFrame";
import type { ScreenProps } from "../frame/RouteScreen";
import {
  fakeDeps,
  FRAME_ROUTES,
  renderInEnglish,
  STUDENT,
  withScreens,
} from "../frame/testing/fixtures";
import { ok } from "../result";
import type { Notification } from "../service";
import { NotificationsScreen } from "./NotificationsScreen";

function unread(id: string, schoolId = "s1"): Notification {
  return {
    id,
    schoolId,
    kind: "assignment_published",
    params: { title: "Unit test" },
    createdAt: "2026-10-29T06:30:00Z",
    readAt: null,
  };
}

// A small service: the list as it stands, and a mark that changes it.
function inbox(entries: Notification[]) {
  const list = vi.fn(async () => ok({ notifications: structuredClone(entries) }));
  const markRead = vi.fn(async (id: string) => {
    const found = entries.find((entry) => entry.id === id);
    if (found) found.readAt = "2026-10-29T08:00:00Z";
    return ok(undefined);
  });
  return { list, markRead };
}

function renderFrame(entries: Notification[]) {
  const service = inbox(entries);
  const { deps } = fakeDeps({ notifications: service.list });
  function Notifications({ navigate }: ScreenProps) {
    return (
      <NotificationsScreen api={{ notifications: service }} member={STUDENT} navigate={navigate} />
    );
  }
  const routes = withScreens(FRAME_ROUTES, { all: { notifications: Notifications } });
  renderInEnglish(
    <AppFrame
      deps={deps}
      member={STUDENT}
      canSwitch={false}
      routes={routes}
      onSwitchSchool={() => undefined}
      onSignOut={() => undefined}
    />,
  );
  return { deps, service };
}

beforeEach(() => localStorage.clear());

describe("the bell", () => {
  it("counts the school's unread notifications and reads them again on every route change", async () => {
    const { service } = renderFrame([unread("a"), unread("b"), unread("c", "s2")]);
    await waitFor(() => expect(screen.getByTestId("appbar-unread")).toHaveTextContent("2"));
    const reads = service.list.mock.calls.length;

    fireEvent.click(screen.getByTestId("nav-practice"));
    await waitFor(() => expect(service.list.mock.calls.length).toBeGreaterThan(reads));
  });

  it("shows a lower count after a notification is marked read", async () => {
    renderFrame([unread("a"), unread("b")]);
    await waitFor(() => expect(screen.getByTestId("appbar-unread")).toHaveTextContent("2"));
    fireEvent.click(screen.getByTestId("appbar-notifications"));
    const mark = await screen.findByTestId("notification-a-mark");
    await act(async () => fireEvent.click(mark));
    await waitFor(() => expect(screen.getByTestId("appbar-unread")).toHaveTextContent("1"));
    expect(screen.getByTestId("appbar-notifications")).toHaveAccessibleName(
      "Notifications, 1 unread",
    );
  });
});
