import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { deferred } from "../ui/testing/deferred";
import type { AppDeps } from "./appDeps";
import { RenderRoot } from "./RenderRoot";

const deps = { demo: true } as AppDeps;
const app = () => <p>application</p>;

afterEach(() => {
  vi.useRealTimers();
});

describe("render root", () => {
  it("shows the loader, then the application", async () => {
    const built = deferred<AppDeps>();
    render(<RenderRoot create={() => built.promise} renderApp={app} />);
    expect(screen.getByTestId("boot-loader")).toHaveTextContent("Opening Veridex…");
    await act(async () => built.resolve(deps));
    expect(screen.getByText("application")).toBeInTheDocument();
  });

  it("a failed start shows the start-up error, and Try again starts afresh", async () => {
    const create = vi.fn().mockRejectedValueOnce("app_config refused").mockResolvedValueOnce(deps);
    render(<RenderRoot create={create} renderApp={app} />);
    const panel = await screen.findByTestId("startup-error");
    expect(panel).toHaveTextContent("Something went wrong. Try again later.");
    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    expect(await screen.findByText("application")).toBeInTheDocument();
    expect(create).toHaveBeenCalledTimes(2);
  });

  it("a start past 15000 ms shows the error; Try again joins it, and its late success wins", async () => {
    vi.useFakeTimers();
    const built = deferred<AppDeps>();
    const create = vi.fn(() => built.promise);
    render(<RenderRoot create={create} renderApp={app} />);
    await act(async () => vi.advanceTimersByTimeAsync(14999));
    expect(screen.getByTestId("boot-loader")).toBeInTheDocument();
    await act(async () => vi.advanceTimersByTimeAsync(1));
    expect(screen.getByTestId("startup-error")).toBeInTheDocument();

    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    expect(screen.getByTestId("boot-loader")).toBeInTheDocument();
    expect(create).toHaveBeenCalledTimes(1);
    await act(async () => built.resolve(deps));
    expect(screen.getByText("application")).toBeInTheDocument();
  });

  it("a container that arrives after the root was removed is dropped", async () => {
    const built = deferred<AppDeps>();
    const renderApp = vi.fn(app);
    const view = render(<RenderRoot create={() => built.promise} renderApp={renderApp} />);
    view.unmount();
    await act(async () => built.resolve(deps));
    expect(renderApp).not.toHaveBeenCalled();
  });

  it("an application that fails outside any screen shows the start-up error with Try again and Sign out", async () => {
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => undefined);
    let failing = true;
    function App() {
      if (failing) throw new Error("render failed");
      return <p>application</p>;
    }
    const endSession = vi.fn(async () => {
      failing = false;
    });
    render(
      <RenderRoot create={async () => deps} renderApp={() => <App />} endSession={endSession} />,
    );
    await screen.findByTestId("startup-error");
    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    expect(await screen.findByTestId("startup-error")).toBeInTheDocument();

    fireEvent.click(screen.getByRole("button", { name: "Sign out" }));
    expect(await screen.findByText("application")).toBeInTheDocument();
    expect(endSession).toHaveBeenCalledWith(deps);
    consoleError.mockRestore();
  });
});
