// First: the catalogue in force and, outside the host, the demo are fetched while the rest of
// the entry evaluates.
import "./core/boot/earlyDemo";
import "./styles/index.css";
import { appParts } from "./app/parts";
import { bootstrap } from "./core/boot/bootstrap";

bootstrap(appParts);
