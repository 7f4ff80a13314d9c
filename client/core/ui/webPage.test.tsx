import { act, fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { I18nProvider } from "../i18n/I18nProvider";
import { useWebPage, WebPageNotice } from "./webPage";

function Opener({ openWeb }: { openWeb(path: string): Promise<void> }) {
  const web = useWebPage(openWeb);
  return (
    <>
      <button type="button" onClick={() => void web.open("/admin/schools/s1?tab=papers")}>
        Open
      </button>
      <WebPageNotice state={web.state} />
    </>
  );
}

function renderOpener(openWeb: (path: string) => Promise<void>, locale: "en" | "mr" = "en") {
  const spy = vi.fn(openWeb);
  render(
    <I18nProvider initialLocale={locale}>
      <Opener openWeb={spy} />
    </I18nProvider>,
  );
  return spy;
}

const press = () => act(async () => fireEvent.click(screen.getByRole("button", { name: "Open" })));

describe("opening a page of the hosted service", () => {
  it.each([
    ["the host opens it", async () => undefined, null],
    ["the demo has no such page", () => Promise.reject("demo mode"), "not part of the demo"],
    [
      "the host answers as an Error",
      () => Promise.reject(new Error("demo mode")),
      "not part of the demo",
    ],
    [
      "the browser cannot be opened",
      () => Promise.reject("open: no browser"),
      "Something went wrong",
    ],
  ])("when %s", async (_, answer, note) => {
    const openWeb = renderOpener(answer);
    await press();
    expect(openWeb).toHaveBeenCalledWith("/admin/schools/s1?tab=papers");
    if (note === null) {
      expect(screen.queryByRole("status")).not.toBeInTheDocument();
      expect(screen.queryByRole("alert")).not.toBeInTheDocument();
    } else {
      expect(screen.getByText(new RegExp(note))).toBeInTheDocument();
    }
  });

  it("is never worded as offline in the demo, in either language", async () => {
    renderOpener(() => Promise.reject("demo mode"), "mr");
    await press();
    expect(screen.getByTestId("web-not-in-demo")).toHaveTextContent("डेमोमध्ये नाहीत");
    expect(screen.queryByRole("alert")).not.toBeInTheDocument();
  });

  it("ignores a second press while the first is opening", async () => {
    let finish = () => undefined as void;
    const openWeb = renderOpener(() => new Promise<void>((resolve) => (finish = resolve)));
    await press();
    await press();
    expect(openWeb).toHaveBeenCalledTimes(1);
    await act(async () => finish());
  });
});
