import { fireEvent, screen } from "@testing-library/react";
import { RouteScreen } from "./RouteScreen";
import type { ScreenProps } from "./RouteScreen";
import { renderInEnglish, TEACHER } from "./testing/fixtures";
import { lazyScreens } from "./lazyScreens";

function Questions({ route }: ScreenProps) {
  return <p>screen {route.name}</p>;
}

describe("a role's screens loaded on first use", () => {
  it("a failed fetch shows the screen's error; Try again fetches again", async () => {
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const load = vi
      .fn()
      .mockRejectedValueOnce(new TypeError("Failed to fetch dynamically imported module"))
      .mockResolvedValue({ questions: Questions });
    const screens = lazyScreens(load);
    renderInEnglish(
      <RouteScreen
        member={TEACHER}
        route={{ name: "questions" }}
        navigate={() => undefined}
        routes={[
          {
            name: "questions",
            labelKey: "desktop.teacher.nav.questions",
            screen: screens("questions"),
          },
        ]}
      />,
    );
    fireEvent.click(await screen.findByRole("button", { name: "Try again" }));
    expect(await screen.findByText("screen questions")).toBeInTheDocument();
    expect(load).toHaveBeenCalledTimes(2);
    consoleError.mockRestore();
  });
});
