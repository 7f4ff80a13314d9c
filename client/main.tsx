// First: the catalogue in force is fetched while the rest of the entry evaluates.
import "./core/boot/earlyFetch";
import "./styles/index.css";
import { bootstrap } from "./core/boot/bootstrap";

bootstrap(() => import("./app/parts").then((module) => module.appParts));
