import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { I18nProvider } from "./I18nProvider";
import { LanguageSwitch } from "./LanguageSwitch";
import type { Locale } from "./locale";
import { createLocaleSource } from "./localeSource";

function renderSwitch(initial: Locale = "en") {
  const source = createLocaleSource(initial);
  const chosen: Locale[] = [];
  const onChoose = (locale: Locale) => {
    chosen.push(locale);
    source.set(locale);
  };
  render(
    <I18nProvider source={source}>
      <LanguageSwitch testId="appbar-lang" onChoose={onChoose} />
    </I18nProvider>,
  );
  return { source, chosen };
}

const option = (locale: Locale) => screen.getByTestId(`appbar-lang-${locale}`);

describe("language switch", () => {
  it("offers both languages as radios in their own language", () => {
    renderSwitch("mr");
    expect(screen.getByRole("radiogroup", { name: "भाषा" })).toBe(
      screen.getByTestId("appbar-lang"),
    );
    expect(option("en")).toHaveTextContent("English");
    expect(option("en")).toHaveAttribute("lang", "en");
    expect(option("mr")).toHaveTextContent("मराठी");
    expect(option("mr")).toHaveAttribute("lang", "mr");
    expect(option("mr")).toHaveAttribute("aria-checked", "true");
    expect(option("en")).toHaveAttribute("tabindex", "-1");
  });

  it.each([
    ["en", "{ArrowRight}", "mr"],
    ["en", "{ArrowDown}", "mr"],
    ["en", "{ArrowLeft}", "mr"],
    ["mr", "{ArrowRight}", "en"],
    ["mr", "{ArrowUp}", "en"],
    ["mr", "{Home}", "en"],
    ["en", "{End}", "mr"],
  ] as const)("from %s, %s moves to and chooses %s", async (from, keys, to) => {
    const user = userEvent.setup();
    const { chosen } = renderSwitch(from);
    option(from).focus();
    await user.keyboard(keys);
    expect(chosen).toEqual([to]);
    expect(option(to)).toHaveFocus();
    expect(option(to)).toHaveAttribute("aria-checked", "true");
  });

  it("does nothing when the current option is chosen again", async () => {
    const user = userEvent.setup();
    const { chosen } = renderSwitch("en");
    await user.click(option("en"));
    option("en").focus();
    await user.keyboard("{Home}");
    expect(chosen).toEqual([]);
    expect(screen.getByRole("status")).toHaveTextContent("");
  });

  it("announces the change politely and sets the document language", async () => {
    const user = userEvent.setup();
    const { source } = renderSwitch("en");
    expect(document.documentElement.lang).toBe("en");
    await user.click(option("mr"));
    const status = screen.getByRole("status");
    expect(status).toHaveAttribute("aria-live", "polite");
    expect(status).toHaveTextContent("भाषा: मराठी");
    expect(document.documentElement.lang).toBe("mr");
    act(() => source.set("en"));
    expect(document.documentElement.lang).toBe("en");
  });

  it("switches the locale itself when no handler is given", async () => {
    const user = userEvent.setup();
    render(
      <I18nProvider>
        <LanguageSwitch testId="locale" />
      </I18nProvider>,
    );
    await user.click(screen.getByTestId("locale-mr"));
    expect(screen.getByTestId("locale-mr")).toHaveAttribute("aria-checked", "true");
    expect(screen.getByRole("radiogroup")).toHaveAccessibleName("भाषा");
  });
});
