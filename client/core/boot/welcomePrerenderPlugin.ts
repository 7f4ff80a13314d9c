import { resolve } from "node:path";
import { createServer, type Plugin, type PluginOption } from "vite";
import type { BundleItem } from "./eagerImportsPlugin";

// The app's own modules are loaded through the server below, never imported here.
const MARKUP_MODULE = "/core/boot/welcomeMarkup.tsx";
const EARLY_MODULE = "core/boot/early.ts";

/** The page with the templates before the body's end and the early script ahead of the entry. */
export function withEarlyWelcome(
  html: string,
  templates: string,
  early: { file: string; imports: readonly string[] },
): string {
  const entry = /<script type="module"[^>]*\ssrc="[^"]+"[^>]*><\/script>/.exec(html);
  if (!entry || !html.includes("</body>")) {
    throw new Error("welcome: the page has no entry script or no body");
  }
  // The early script and what it imports are asked for first; a preload the build already
  // wrote for the entry moves up with them.
  let page = html;
  for (const file of early.imports) {
    page = page.replace(new RegExp(`\\s*<link rel="modulepreload"[^>]*href="/${file}">`), "");
  }
  const tags = [
    ...early.imports.map((file) => `<link rel="modulepreload" crossorigin href="/${file}">`),
    `<script type="module" crossorigin src="/${early.file}"></script>`,
  ].join("\n    ");
  const [tag] = entry;
  return page
    .replace(tag, () => `${tags}\n    ${tag}`)
    .replace("</body>", () => `  ${templates}\n  </body>`);
}

/**
 * Builds the page with the demo's welcome drawn in every language, and loads ahead of the entry
 * the small script that shows the one last in force before the entry has arrived. The markup
 * comes from the app's own components, rendered once at build time.
 */
export function welcomePrerender(options: {
  root: string;
  /** What the app's modules need of the build's own configuration to load under Node. */
  define: Record<string, string>;
  plugins: PluginOption[];
}): Plugin {
  const earlyId = resolve(options.root, EARLY_MODULE);
  return {
    name: "veridex-welcome-prerender",
    apply: "build",
    buildStart() {
      this.emitFile({ type: "chunk", id: earlyId, name: "early", preserveSignature: false });
    },
    transformIndexHtml: {
      order: "post",
      async handler(html, context) {
        const items = Object.values(context.bundle ?? {}) as BundleItem[];
        const chunk = items.find(
          (item) => item.type === "chunk" && item.facadeModuleId === earlyId,
        );
        if (!chunk) throw new Error("welcome: the early script was not built");
        // A server of its own loads the components under Node.
        const server = await createServer({
          configFile: false,
          root: options.root,
          define: options.define,
          plugins: options.plugins,
          logLevel: "error",
          appType: "custom",
          server: { middlewareMode: true, hmr: false, ws: false, watch: null },
          optimizeDeps: { noDiscovery: true, include: [] },
        });
        try {
          const module = (await server.ssrLoadModule(MARKUP_MODULE)) as {
            welcomeTemplates(): Promise<string>;
          };
          const templates = await module.welcomeTemplates();
          return withEarlyWelcome(html, templates, {
            file: chunk.fileName,
            imports: chunk.imports ?? [],
          });
        } finally {
          await server.close();
        }
      },
    },
  };
}
