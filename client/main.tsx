// First: the page's built welcome, which the page also loads as a script of its own ahead of
// this one, so it shows before the entry has arrived.
import "./core/boot/early";
// First: the catalogue in force is fetched while the rest of the entry evaluates.
import "./core/boot/earlyFetch";
import "./styles/index.css";
import { bootstrap } from "./core/boot/bootstrap";
import { provideDemo } from "./core/boot/demoModule";

// Fetched only when no service is configured.
provideDemo(() => import("./demo"));

bootstrap(() => import("./app/parts").then((module) => module.appParts));
