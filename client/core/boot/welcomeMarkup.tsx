import { renderToString } from "react-dom/server";
import { loadCatalog } from "../i18n/catalog";
import { I18nProvider } from "../i18n/I18nProvider";
import { LOCALES, type Locale } from "../i18n/locale";
import { createLocaleSource } from "../i18n/localeSource";
import { DemoWelcome, demoWelcomeDeps } from "./DemoStart";
import { WELCOME_TEMPLATE_PREFIX } from "./earlyWelcome";

// The page is built assuming a connection; the app shows the offline notice once it is drawn.
const ONLINE = { isOnline: () => true, subscribe: () => () => undefined };

/** The markup the demo's welcome first draws in the locale. */
export async function welcomeMarkup(locale: Locale): Promise<string> {
  // Every language falls back to English text by text, as it does in the app.
  await Promise.all([loadCatalog("en"), loadCatalog(locale)]);
  // As for hydration: neighbouring texts keep the marks that tell them apart.
  const markup = renderToString(
    <I18nProvider source={createLocaleSource(locale)}>
      <DemoWelcome deps={demoWelcomeDeps(ONLINE)} onSignedIn={() => undefined} />
    </I18nProvider>,
  );
  // The server renderer puts resource hints (the artwork's preload) ahead of the tree; the
  // page's copy holds only what the app draws.
  return markup.replace(/^(?:<link\b[^>]*>)+/, "");
}

// The page is plain ASCII (it carries no charset before the token sheet), so any other
// character is written as a reference.
export function asciiMarkup(markup: string): string {
  return markup.replace(/[^ -~\t\n\r]/gu, (ch) => `&#x${ch.codePointAt(0)!.toString(16)};`);
}

/** A template of the welcome for every language, as the page is built with them. */
export async function welcomeTemplates(): Promise<string> {
  const templates = await Promise.all(
    LOCALES.map(
      async (locale) =>
        `<template id="${WELCOME_TEMPLATE_PREFIX}${locale}" lang="${locale}">${asciiMarkup(await welcomeMarkup(locale))}</template>`,
    ),
  );
  return templates.join("\n    ");
}
