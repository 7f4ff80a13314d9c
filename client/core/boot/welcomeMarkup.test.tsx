import { render } from "@testing-library/react";
import { loadCatalog, loadedCatalog } from "../i18n/catalog";
import { I18nProvider } from "../i18n/I18nProvider";
import { LOCALES, type Locale } from "../i18n/locale";
import { createLocaleSource } from "../i18n/localeSource";
import { DemoWelcome, demoWelcomeDeps } from "./DemoStart";
import { asciiMarkup, welcomeMarkup, welcomeTemplates } from "./welcomeMarkup";

const ONLINE = { isOnline: () => true, subscribe: () => () => undefined };

/** Markup as the page's parser reads it. */
function parsed(markup: string): string {
  const template = document.createElement("template");
  template.innerHTML = markup;
  return template.innerHTML;
}

/** The same elements, attributes (in any order) and text, as the page's parser would read both. */
function sameTree(markup: string, drawn: Element): boolean {
  const template = document.createElement("template");
  template.innerHTML = markup;
  const copy = drawn.cloneNode(true);
  // React writes neighbouring texts as separate nodes, which the built copy marks with comments
  // for the app to find them; the parser reads them as one.
  copy.normalize();
  const marks = document.createTreeWalker(template.content, NodeFilter.SHOW_COMMENT);
  const comments: Node[] = [];
  while (marks.nextNode()) comments.push(marks.currentNode);
  for (const comment of comments) comment.parentNode?.removeChild(comment);
  template.content.normalize();
  const built = [...template.content.childNodes];
  const app = [...copy.childNodes];
  return built.length === app.length && built.every((node, i) => node.isEqualNode(app[i]!));
}

describe("the welcome the page is built with", () => {
  it.each(LOCALES)("is what the app draws first, in %s", async (locale: Locale) => {
    await Promise.all([loadCatalog("en"), loadCatalog(locale)]);
    const { container } = render(
      <I18nProvider source={createLocaleSource(locale)}>
        <DemoWelcome deps={demoWelcomeDeps(ONLINE)} onSignedIn={() => undefined} />
      </I18nProvider>,
    );
    const markup = await welcomeMarkup(locale);
    expect(sameTree(markup, container), `${markup}\n---\n${container.innerHTML}`).toBe(true);
    expect(container.querySelector('[data-testid="demo-persona-student"]')).not.toBeNull();
  });

  it("writes each language's template in plain ASCII that reads back as the same welcome", async () => {
    const page = await welcomeTemplates();
    expect([...page].every((ch) => ch.charCodeAt(0) < 0x80)).toBe(true);
    const holder = document.createElement("div");
    holder.innerHTML = page;
    for (const locale of LOCALES) {
      const template = holder.querySelector<HTMLTemplateElement>(`#vx-welcome-${locale}`)!;
      expect(template.innerHTML).toBe(parsed(await welcomeMarkup(locale)));
      const title = template.content.querySelector("h1")?.textContent;
      expect(title).toBe(loadedCatalog(locale)?.["desktop.welcome.title"]);
    }
  });

  it.each([
    ["Devanagari", "मराठी", "&#x92e;&#x930;&#x93e;&#x920;&#x940;"],
    ["a character beyond the first plane", "a\u{1F600}b", "a&#x1f600;b"],
    ["ASCII, untouched", '<p class="x">A & B</p>', '<p class="x">A & B</p>'],
  ])("writes %s as references", (_label, text, written) => {
    expect(asciiMarkup(text)).toBe(written);
  });
});
