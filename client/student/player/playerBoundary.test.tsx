import { fireEvent, render, screen, within } from "@testing-library/react";
import type { AppDeps } from "../../core/boot/appDeps";
import { ServicesProvider } from "../../core/boot/ServicesProvider";
import { createMemoryWindow } from "../../core/boot/windows";
import { MemberProvider, type Member } from "../../core/frame/member";
import { I18nProvider } from "../../core/i18n/I18nProvider";
import { createDemoStore } from "../../core/store";
import { playerRouteScreens } from "./routes";

// The player itself stands in for whatever inside it might throw while drawing.
const player = vi.hoisted(() => ({ broken: true, mounts: 0 }));
vi.mock("./TestPlayerScreen", () => ({
  TestPlayerScreen: ({ attemptId }: { attemptId: string }) => {
    player.mounts += 1;
    if (player.broken) throw new TypeError("Cannot read properties of null (reading 'trim')");
    return <p>test {attemptId} open</p>;
  },
}));

const member = {
  schoolId: "sch_1",
  membershipId: "mem_1",
  schoolName: "Sample school",
  role: "student",
  capabilities: [],
} as Member;

const deps = {
  api: { attempts: {}, rehearsal: {}, student: {} },
  store: createDemoStore(),
  now: () => Date.UTC(2026, 5, 1, 9),
  window: createMemoryWindow(),
  connectivity: { isOnline: () => true, subscribe: () => () => undefined },
} as unknown as AppDeps;

describe("the test player's error boundary", () => {
  it("keeps a failure inside the player, says the answers are kept, and Try again opens it again", () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const Exam = playerRouteScreens().exam!;
    render(
      <I18nProvider initialLocale="en">
        <ServicesProvider deps={deps}>
          <MemberProvider member={member}>
            <main data-testid="around">
              <Exam
                route={{ name: "exam", params: { attemptId: "att_1", examMode: true } }}
                navigate={() => undefined}
              />
            </main>
          </MemberProvider>
        </ServicesProvider>
      </I18nProvider>,
    );

    const notice = screen.getByTestId("player-error");
    expect(notice).toHaveTextContent("Your answers are kept on this computer");
    expect(screen.getByTestId("around")).toContainElement(notice);

    player.broken = false;
    const before = player.mounts;
    fireEvent.click(within(notice).getByRole("button", { name: "Try again" }));
    expect(screen.getByText("test att_1 open")).toBeInTheDocument();
    expect(player.mounts).toBe(before + 1);
    expect(screen.queryByTestId("player-error")).toBeNull();
  });
});
