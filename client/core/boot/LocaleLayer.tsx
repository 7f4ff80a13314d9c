import { useEffect, useState } from "react";
import type { ReactNode } from "react";
import { I18nProvider } from "../i18n/I18nProvider";
import type { Locale } from "../i18n/locale";
import { loadCatalog, loadedCatalog } from "../i18n/catalog";
import { readLanguageHint, storeLanguageHint } from "../i18n/languageHint";
import { isLocale, LOCALES } from "../i18n/locale";
import {
  createLocaleController,
  LOCALE_STORE_KEY,
  type LocaleController,
  type LocaleStore,
} from "../i18n/localeController";
import { createLocaleSource, type LocaleSource } from "../i18n/localeSource";
import type { Result } from "../result";
import type { Api } from "../service";
import { setAppearance } from "../settings/appearance";
import type { AppDeps } from "./appDeps";
import type { SessionLocale } from "./sessionTypes";

/** What the layer needs of the container: a demo's welcome hands it these before one exists. */
export interface LocaleDeps extends Pick<AppDeps, "store" | "demo"> {
  api: { session: Pick<Api["session"], "setLocale"> };
}

export interface LocaleLayerValue extends SessionLocale {
  controller: LocaleController;
  choose(locale: Locale): Promise<Result<unknown> | null>;
}

/**
 * The device's language choice, also noted in the page's own storage so that the next start can
 * fetch its catalogue first. The demo's store does not outlive the page, so its choices are not
 * noted: the next start would not find them.
 */
function notingStore(deps: Pick<LocaleDeps, "store" | "demo">): LocaleStore {
  return {
    get: (key) => deps.store.get(key),
    async set(key, value) {
      await deps.store.set(key, value);
      if (!deps.demo && key === LOCALE_STORE_KEY && isLocale(value)) storeLanguageHint(value);
    },
  };
}

export function createLocaleLayer(
  deps: LocaleDeps,
  source: LocaleSource,
  resetAppearance: () => void = () => {
    setAppearance("light");
  },
): LocaleLayerValue {
  const controller = createLocaleController({
    store: notingStore(deps),
    saveAccountLocale: (locale) => deps.api.session.setLocale(locale),
    publish: source.set,
  });
  return {
    controller,
    choose: (locale) => controller.choose(locale),
    prepareCleanup: () => controller.prepareCleanup(),
    resetDevice(keep, locale) {
      controller.reset(keep && locale !== null ? locale : "en");
      if (!keep) resetAppearance();
    },
  };
}

/** One locale controller per container; the locale it publishes is the one every screen reads. */
export function LocaleLayer({
  deps,
  children,
}: {
  deps: LocaleDeps;
  children: (layer: LocaleLayerValue) => ReactNode;
}) {
  // The start fetched the catalogue of the device's language; it shows until the controller has
  // decided.
  const [source] = useState(() => {
    const hint = readLanguageHint();
    return createLocaleSource(loadedCatalog(hint) ? hint : "en");
  });
  const [layer] = useState(() => createLocaleLayer(deps, source));

  useEffect(() => {
    layer.controller.activate();
    void layer.controller.hydrateDevice();
    return () => layer.controller.deactivate();
  }, [layer]);

  useEffect(() => {
    // The other language arrives once the start is over, so a later switch shows at once and
    // needs no connection.
    const fetchRest = () => {
      for (const locale of LOCALES) void loadCatalog(locale).catch(() => undefined);
    };
    if (typeof window.requestIdleCallback === "function") {
      const handle = window.requestIdleCallback(fetchRest, { timeout: 2000 });
      return () => window.cancelIdleCallback(handle);
    }
    const handle = window.setTimeout(fetchRest, 500);
    return () => window.clearTimeout(handle);
  }, []);

  return <I18nProvider source={source}>{children(layer)}</I18nProvider>;
}
