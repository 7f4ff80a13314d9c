import type { Plugin } from "vite";

// Vite routes every import() of the build through its preload helper, which calls import() only
// in a promise callback: a fetch asked for while the entry script is still evaluating would start
// after all of it has run. The start-up fetches (the catalogue, the demo) are asked for first
// thing so that they travel while the entry evaluates; this calls import() where the code asks,
// and the helper still preloads the chunk's own imports beside it. Only a bare import() is made
// at once; one with more to it (a `.then` after it) keeps the helper's order.
const DEFERRED_IMPORT = /__vitePreload\(\(\) => import\(("[^"]+")\),/g;

/** The chunk's code with each import() made at once; null when the chunk has none. */
export function eagerImports(code: string): string | null {
  if (!code.includes("__vitePreload(")) return null;
  return code.replace(DEFERRED_IMPORT, (_match, specifier: string) => {
    return `__vitePreload(((started) => () => started)(import(${specifier})),`;
  });
}

export function eagerImportsPlugin(): Plugin {
  return {
    name: "veridex-eager-imports",
    apply: "build",
    enforce: "post",
    renderChunk(code) {
      const changed = eagerImports(code);
      return changed === null ? null : { code: changed, map: null };
    },
  };
}

/** What the build plugins read of a bundle's chunks and assets. */
export interface BundleItem {
  type: string;
  fileName: string;
  facadeModuleId?: string | null;
  imports?: readonly string[];
}

const ENGLISH_CATALOGUE = /\/i18n\/en\.json\?raw$/;

/** The built English catalogue's file, if the bundle has one. */
export function englishCatalogueFile(items: readonly BundleItem[]): string | null {
  const found = items.find(
    (item) => item.type === "chunk" && ENGLISH_CATALOGUE.test(item.facadeModuleId ?? ""),
  );
  return found ? found.fileName : null;
}

// An import() asked for by the entry goes out only once the engine has compiled the whole entry,
// so the catalogue the welcome waits for would follow it. English is the one a start without a
// language hint shows and the one every language falls back to, so the page fetches it beside
// the entry; the entry's import() then finds it there.
export function englishCataloguePreload(): Plugin {
  return {
    name: "veridex-catalogue-preload",
    apply: "build",
    transformIndexHtml: {
      order: "post",
      handler(_html, context) {
        const file = englishCatalogueFile(Object.values(context.bundle ?? {}));
        if (file === null) return [];
        return [
          {
            tag: "link",
            attrs: { rel: "modulepreload", crossorigin: true, href: `/${file}` },
            injectTo: "head",
          },
        ];
      },
    },
  };
}
